/*
 * Drives the program by frames: the loop calls its callback until that returns false, and Update
 * runs the automata before the core.
 */
#include "KorvidTemplateApp.h"

#include "KorvCore.h"
#include "KorvidView.h"
#include "program.h"

Korvid::KorvidView* appView = nullptr;
Korvid::Core* cor = nullptr;

KorvidTemplateApp::KorvidTemplateApp(Korvid::Core* core)
    : core(core)
{
    cor = core;
}

bool KorvidTemplateApp::Update()
{
    ++ticks;
    run_automata();
    return cor->Update();
}

BOOL Quit()
{
    if (!appView)
        return FALSE;
    return PostMessage(appView->hwnd, WM_CLOSE, 0, 0);
}

WPARAM run_message_loop(const std::function<bool()>& frame)
{
    MSG message;
    bool running = true;
    while (running) {
        // PeekMessage does not wait, so frames go on with an empty queue.
        if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        running = frame();
    }
    return message.wParam;
}
