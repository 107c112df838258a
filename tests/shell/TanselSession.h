#pragma once

#include "KorvTestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace Korvid {
class Image;
}

namespace KorvTest {

class StarvedCpu;

// The real tansel program on a copy of the build's run folder, in a temporary working
// folder, on an X server of its own (so no other test's window takes its input). Input
// goes in as a person's would: X key and pointer events through the XTEST extension,
// to the focused window titled "TANSEL".
class TanselSession {
public:
    // What the run folder holds besides the built content.
    struct Setup {
        bool debug = false;
        int width = 640;
        int height = 400;
        // A game folder (its media/init.txt and the rest) copied into the run folder's mod/.
        std::string mod;
        // The DISPLAY the program is given: the session's own server when null, none (unset)
        // when empty.
        std::optional<std::string> programDisplay;
        // Whether the program, when run as root, keeps root's override of file permissions;
        // without it, it meets them as any other user does (see WithoutFileOverride).
        bool fileOverride = true;
        // Whether the program runs with the faults of tests/preload (see setFaults).
        bool faults = false;
    };
    // Paths and their text.
    using Files = std::vector<std::pair<std::string, std::string>>;

    // Script text that runs the Lua statements `body` each time the S key goes down.
    static std::string onKeyS(const std::string& body)
    {
        return "sKey = {}\nfunction sKey:handleEvent(event)\n\tif event:keyCode() == 115 then\n" + body
            + "\n\tend\nend\nsKey.handler = EventHandler(sKey)\n"
              "project_bridge():coreServices():getCore():getInput():addEventListener(sKey.handler, EVENT.KEYDOWN)\n";
    }

    // Debug mode, where F4 reloads the room and the console takes typed lines.
    static Setup debugMode()
    {
        Setup setup;
        setup.debug = true;
        return setup;
    }
    // The game of `folder` (below the shell tests' games/) in debug mode.
    static Setup debugGame(const std::string& folder)
    {
        Setup setup = debugMode();
        setup.mod = std::string(KORV_TEST_SOURCE_DIR "/games/") + folder;
        return setup;
    }

    explicit TanselSession(const Setup& setup);
    // Ends the program and the server if they still run.
    ~TanselSession();
    TanselSession(const TanselSession&) = delete;
    TanselSession& operator=(const TanselSession&) = delete;

    // The working folder, to change its content before start.
    const TempDir& folder() const { return workFolder; }
    // Writes the files at their paths below the run folder's mod/, before start.
    void writeMod(const Files& files) const;
    // Writes a game of one room, media/<room>, before start: media/init.txt lists it, and its
    // folder gets the files (its screen or scene word file, its scripts).
    void writeRoom(const std::string& room, const Files& files) const;
    // Starts the server and the program.
    void start();
    // Leaves the program about a tenth of one CPU from now on, as on a busy machine (StarvedCpu),
    // until the session ends.
    void starve();
    // Leaves the program and its X server one CPU from now on, shared at their priority with two
    // busy processes, as on a machine running twice as many busy processes as it has CPUs.
    void crowd();
    // From now on no file of the program grows past `bytes`: the write that would fails, as the
    // system's limit of a file's size makes it.
    void limitFileSize(std::uint64_t bytes);
    // The faults of the disk the program meets from now on, one a line (tests/preload: "sync
    // fail", "sync delay 100", "kill-at 1000 big.xml", "lock stall .slot.xml."); none for empty
    // text. The session must be set up with `faults`.
    void setFaults(const std::string& lines) const;

    // Waits until the log holds the text `count` times (or the program ended); true when it does.
    bool waitForLog(const std::string& text, int count = 1);
    // Waits until the error stream holds the text (or the program ended).
    bool waitForOutput(const std::string& text);
    // Waits until a call of the program waits on a stall of setFaults (or the program ended);
    // whether one does.
    bool waitForStall();
    // Presses F8 and waits for the screenshot it writes into the working folder; null when
    // none appeared.
    std::unique_ptr<Korvid::Image> takeScreenshot();
    // Waits until `ready` holds (a file the program saves is in place) or the program has ended;
    // whether it holds.
    bool waitUntil(const std::function<bool()>& ready) { return whileRunning(ready); }
    // Waits for the program to end (see whileRunning); its exit status, or -1 when it did not
    // end in time or ended by a signal.
    int waitForExit();
    // Sends the signal (SIGINT as Ctrl-C in a terminal sends it) and waits for the program to
    // end (see waitForExit).
    int endBySignal(int signal);
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW) and waits for the
    // program to end (see waitForExit).
    int closeWindow();
    // Ends the X server under the running program (its own connection closed first) and waits
    // for the program to end (see waitForExit).
    int endServer();
    // Types the quit command into the console and waits for the program to end (see waitForExit).
    int quitThroughConsole();
    // Quits through the console and expects an exit status of 0, no script error in the log and
    // no sanitizer report (the leak checker's at the end included).
    void expectCleanQuit();

    std::string log() const;
    // Everything the program wrote to its standard output and error streams.
    std::string output() const;

    // A key pressed and released; `keysym` is an X key symbol (XK_Tab, XK_F8, ...).
    void pressKey(unsigned long keysym);
    // Each character typed on the server's keyboard, with Shift where the layout needs it.
    void type(const std::string& text);
    // A left click at a point of the window's client area.
    void click(int x, int y);
    // The left button pressed, or released, after the mouse moved to a point of the client area:
    // what lies between the two (a menu opening) happens while the button is held.
    void press(int x, int y);
    void release(int x, int y);

private:
    // Waits until `ready` holds or the program has ended (at most a generous while of the
    // program's own time); whether it holds. Every wait for the program goes through here, so
    // none outlasts it.
    bool whileRunning(const std::function<bool()>& ready);
    bool waitFor(const std::string& path, const std::string& text, int count);
    bool running();
    void startServer();
    void startProgram();
    // Connects to the server and focuses the program's window.
    void focusWindow();
    void sendKey(unsigned int keycode, bool shift);
    void sendButton(int x, int y, bool down);

    Setup setup;
    TempDir workFolder;
    pid_t serverProcess = -1;
    pid_t programProcess = -1;
    std::unique_ptr<StarvedCpu> starvedCpu;
    int exitStatus = -1;
    bool exited = false;
    std::string display;
    Display* connection = nullptr;
    unsigned long window = 0;
};

} // namespace KorvTest
