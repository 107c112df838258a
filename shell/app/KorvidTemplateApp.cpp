#include "KorvidTemplateApp.h"

#include "KorvConfig.h"
#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvLogger.h"
#include "KorvRandom.h"
#include "KorvReplacingFile.h"
#include "KorvWinCore.h"
#include "KorvidView.h"
#include "dos.h"
#include "program.h"
#include "program_end.h"
#include "quit_request.h"
#include "quit_signals.h"
#include "quit_watch.h"
#include "room.h"
#include "save_file.h"
#include "script_interrupt.h"
#include "startup.h"
#include "terminal.h"

#include <ctime>

Korvid::KorvidView* appView = nullptr;
Korvid::Core* cor = nullptr;

namespace {

constexpr int kFrameRate = 60;
// The exit status of a start-up that found no window or GL context to run the game in.
constexpr WPARAM kStartFailed = 1;
// The exit status of a game whose display went away under it (EndOnDisplayLoss).
constexpr int kDisplayLostStatus = 4;

BOOL postClose()
{
    if (!appView)
        return FALSE;
    return PostMessage(appView->hwnd, WM_CLOSE, 0, 0);
}

// A close waiting in the queue (the game's own quit's, or one from outside, a quit request) ends
// the game: no script runs after the start-up, the delivery or the frame that saw it come. True
// when one waits.
bool closeRequested()
{
    MSG close;
    if (!PeekMessage(&close, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
        return false;
    request_close();
    return true;
}

} // namespace

KorvidTemplateApp::KorvidTemplateApp(Korvid::KorvidView* view)
{
    appView = view;
    Korvid::seedRandom(static_cast<unsigned int>(std::time(nullptr)));
    read_settings_files();

    Korvid::Core::getScreenInfo(&fullscreen_width, &fullscreen_height, nullptr);
    const WindowChoice window = choose_window(userSettings, fullscreen_width, fullscreen_height);
    surface_width = window.width;
    surface_height = window.height;
    auto* platformCore = new Korvid::Win32Core(
        view, surface_width, surface_height, window.fullScreen, window.vSync, 0, 0, kFrameRate, -1);
    core = platformCore;
    cor = core;
    // The core has said why it has no GL context: no game runs.
    if (!platformCore->hasGLContext())
        return;

    mount_content();
    Korvid::CoreServices::getInstance()->getConfig()->loadConfig("Korvid", "UIThemes/default/theme.xml");
    save.load();

    auto* console = new terminal_auto();
    console->insert();
    watch_script_calls(console->lua());
    publish_layout_globals(*console);

    auto* firstRoom = new room_auto(first_room_list(), false);
    firstRoom->insert();
    started = true;
}

KorvidTemplateApp::KorvidTemplateApp(Korvid::Core* core)
    : core(core)
{
    cor = core;
}

KorvidTemplateApp::~KorvidTemplateApp()
{
    delete_dying_automata();
    Korvid::DeferredDeletion::deletePending();
}

bool KorvidTemplateApp::Update()
{
    // Once the core stopped, the window and its GL context are gone: nothing may draw or run.
    if (!cor->isRunning())
        return false;
    ++ticks;
    run_automata();
    return cor->Update();
}

BOOL Quit()
{
    if (!appView)
        return FALSE;
    if (!request_quit_by_game())
        return TRUE;
    return postClose();
}

WPARAM run_message_loop(const std::function<bool()>& frame)
{
    MSG message;
    bool running = true;
    while (running) {
        if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        running = frame();
    }
    return message.wParam;
}

namespace {

// The game, from its window to the end of its message loop; its exit status.
WPARAM playGame(HINSTANCE instance, int showCommand, QuitWatch& watch)
{
    auto* view = new Korvid::KorvidView(instance, showCommand, u"TANSEL");
    if (!view->hwnd) {
        Korvid::Logger::log("No window can be opened: %s; the game does not start\n", WindowFailureReason().c_str());
        delete view;
        return kStartFailed;
    }
    watch.watchWindow(view->hwnd);
    KorvidTemplateApp app(view);
    if (!app.started)
        return kStartFailed;
    closeRequested();
    const WPARAM status = run_message_loop([&app, &watch] {
        watch.notePump();
        if (take_quit_request())
            postClose();
        // No frame runs while a close waits: the loop takes the messages before it, then the close.
        if (closeRequested())
            return true;
        const bool running = app.Update();
        closeRequested();
        return running;
    });
    program_ends();
    return status;
}

} // namespace

WPARAM WinMain(HINSTANCE instance, HINSTANCE, const char*, int showCommand)
{
    catch_quit_signals();
    Korvid::ReplacingFile::failWritesWithoutSignals();
    EndOnDisplayLoss(terminal_auto::log_path, kDisplayLostStatus);
    WPARAM status = kStartFailed;
    {
        QuitWatch watch;
        status = playGame(instance, showCommand, watch);
        finish_program();
    }
    // The sanitizer build's leak check, which waits on a thread of its own that a busy machine may
    // starve, runs after the watch.
    end_program(static_cast<int>(status));
}
