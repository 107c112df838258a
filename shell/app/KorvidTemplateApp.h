#pragma once

#include "KorvPlatform.h"

#include <functional>

namespace Korvid {
class Core;
class KorvidView;
} // namespace Korvid

// The view given to the application; Quit posts to its window.
extern Korvid::KorvidView* appView;
// The core the application runs; every frame ends with its update.
extern Korvid::Core* cor;

// The application object: one per process, on the stack of WinMain. It owns nothing: the core
// it makes, like the view, stays to the end of the process.
class KorvidTemplateApp {
public:
    // The start-up: settings, the window's core, the content, the theme, the save file,
    // the console with the interpreter (whose calls a quit request interrupts), the layout
    // globals and the first room. A core without a GL context ends it after the core, not started.
    explicit KorvidTemplateApp(Korvid::KorvidView* view);
    // Runs frames on a core that already stands; it becomes `cor`.
    explicit KorvidTemplateApp(Korvid::Core* core);
    // Deletes what the last frame left for the next one, which never comes: the automata that
    // died and the objects deleted while scripts ran (DeferredDeletion).
    ~KorvidTemplateApp();
    KorvidTemplateApp(const KorvidTemplateApp&) = delete;
    KorvidTemplateApp& operator=(const KorvidTemplateApp&) = delete;

    // One frame: `ticks` + 1, the automata (run_automata), then the core's update.
    // False once the core has stopped running; a core that stopped before the frame (its
    // window closed) runs none of it.
    bool Update();

    Korvid::Core* core = nullptr;
    // The whole start-up ran: the game can run frames.
    bool started = false;
};

// The game's own quit (request_quit_by_game): the first posts WM_CLOSE to the window of `appView`,
// which ends the game after the delivery or the frame under way; FALSE without a view.
BOOL Quit();

// The message loop: per frame at most one pending message of the thread, translated
// and dispatched, then `frame`; ends when `frame` returns false. Answers the wParam
// of the last message taken (0 when none was).
WPARAM run_message_loop(const std::function<bool()>& frame);

// The process entry: the quit watch (QuitWatch), the view titled "TANSEL", the application, then
// the message loop, whose frames turn quit requests (SIGINT, SIGTERM, a close the watch took) into
// a close of the window. A close in the queue ends the game once the start-up, the delivery or the
// frame that saw it come has ended (request_close), and no frame runs while one waits. A request
// from outside interrupts a script that runs and refuses new script calls (watch_script_calls); the
// watch ends the process when the normal way out from such a request takes too long. A write past
// the file-size limit fails instead of ending the process (ReplacingFile::failWritesWithoutSignals).
// The game's end (program_ends after the loop, or its own quit's close) starts the watch's deadline,
// and the watch stays until the program's own work is done (finish_program): WinMain does not
// return but ends the process (end_program) with the wParam of the last message taken, or 1 when no window or GL
// context could be made (one line says why; no game script runs).
WPARAM WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
