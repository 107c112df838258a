#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"
#include "KorvPlatform.h"

namespace Korvid {

// The platform window the application draws into, as the core knows it:
// `windowData` points at the platform's window handle.
class KorvidViewBase : public ObjectLife {
public:
    KorvidViewBase() = default;
    virtual ~KorvidViewBase() = default;

    void* windowData = nullptr;
};

// Registers the window class "KORVIDAPPLICATION", opens the process's one
// top-level window (640 by 480, caption and close box only) with the title and
// shows it. The window outlives the view.
class KorvidView : public KorvidViewBase {
public:
    static constexpr const char16_t* WINDOW_CLASS_NAME = u"KORVIDAPPLICATION";

    KorvidView(HINSTANCE instance, int showCommand, LPCWSTR title);
    ~KorvidView() override = default;

    HWND hwnd = nullptr;
};

// The window procedure of the view's class: turns input messages into records of
// the Windows core's input queue, resizes the renderer with the window and ends the
// core when the window closes. Before the core exists every message gets default
// processing.
LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Korvid
