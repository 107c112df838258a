#pragma once

#include "KorvCoreInput.h"
#include "KorvEventHandler.h"
#include "KorvInputEvent.h"
#include "KorvWinCore.h"
#include "KorvidView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace KorvTest {

// The Windows core on a clock the test sets; its sleeps are recorded, not slept.
class ClockedWin32Core : public Korvid::Win32Core {
public:
    using Win32Core::Win32Core;

    uint32_t clock = 1000;
    std::vector<uint32_t> sleeps;

    uint32_t getTicks() override { return clock; }

protected:
    void sleepFor(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
};

// What a listener of the input state saw: the event's fields and the state's mouse
// delta at that moment.
struct SeenInput {
    int code;
    Korvid::KorvKEY key;
    char16_t character;
    Korvid::Vector2 position;
    Korvid::Vector2 delta;
    int32_t timestamp;
    int mouseButton;
    uint32_t joystickDeviceID;
    uint32_t joystickIndex;
    uint32_t joystickButton;
    uint32_t joystickAxis;
    float joystickAxisValue;
};

class InputRecorder : public Korvid::EventHandler {
public:
    static constexpr int ALL_CODES[] = {
        1024, 1025, 1026, 1031, 1032, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046};

    void listenTo(Korvid::CoreInput* input)
    {
        this->input = input;
        for (int code : ALL_CODES)
            input->addEventListener(this, code);
    }

    void handleEvent(Korvid::Event* event) override
    {
        auto* inputEvent = static_cast<Korvid::InputEvent*>(event);
        seen.push_back(SeenInput{event->getEventCode(), inputEvent->key, inputEvent->charCode,
            inputEvent->mousePosition, input->getMouseDelta(), inputEvent->timestamp, inputEvent->mouseButton,
            inputEvent->joystickDeviceID, inputEvent->joystickIndex, inputEvent->joystickButton,
            inputEvent->joystickAxis, inputEvent->joystickAxisValue});
    }

    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const SeenInput& event : seen)
            result.push_back(event.code);
        return result;
    }

    std::vector<SeenInput> seen;

private:
    Korvid::CoreInput* input = nullptr;
};

// A view titled "TANSEL" and a windowed core on it with the test's clock, torn down
// in the right order: the core (and its GL context) first, then the window.
class Win32CoreFixture : public ::testing::Test {
protected:
    void TearDown() override { closeCore(); }

    void openCore(int width = 640, int height = 480, bool fullScreen = false, bool vSync = false, int aaLevel = 0)
    {
        view = std::make_unique<Korvid::KorvidView>(GetModuleHandle(nullptr), SW_SHOW, u"TANSEL");
        core = std::make_unique<ClockedWin32Core>(view.get(), width, height, fullScreen, vSync, aaLevel, 0, 60);
        discardMessages();
        recorder.listenTo(core->getInput());
    }

    void closeCore()
    {
        core.reset();
        if (view && !windowClosed)
            DestroyWindow(view->hwnd);
        view.reset();
    }

    // Takes every queued message the way the shell's loop does: remove, translate, dispatch.
    static void pumpMessages()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    static void discardMessages()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }

    std::unique_ptr<Korvid::KorvidView> view;
    std::unique_ptr<ClockedWin32Core> core;
    InputRecorder recorder;
    bool windowClosed = false;
};

} // namespace KorvTest
