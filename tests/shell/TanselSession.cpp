#include "TanselSession.h"

#include "KorvImage.h"
#include "KorvStarvedCpu.h"
#include "undelayed_clock.h"

// Before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

// The test program's sanitizer settings (KorvSanitizerDefaults.cpp), which the program it starts
// runs with too.
extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options();

namespace {

// Generous: the program runs under the sanitizers. Counted on the clock of the process waited for
// (UndelayedClock), so a wait on a busy machine lasts as long as that process needs.
constexpr std::int64_t kPatience = 90'000'000'000;
constexpr auto kPoll = std::chrono::milliseconds(50);
// Milliseconds the server waits before it takes each key event.
constexpr unsigned long kKeyDelay = 5;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

const char* const kLogFile = "debug_log.txt";
const char* const kOutputFile = "output.txt";
// The faults the program meets (tests/preload), when it is set up to meet any.
const char* const kFaultsFile = "faults.txt";

// The environment of a child: ours without a display or video driver, with these entries replaced.
std::vector<std::string> childEnvironment(const std::vector<std::string>& replaced)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool kept = name != "LUA_PATH" && name != "LUA_CPATH" && name != "DISPLAY" && name != "SDL_VIDEODRIVER";
        for (const std::string& replacement : replaced)
            kept = kept && replacement.compare(0, name.size() + 1, name + "=") != 0;
        if (kept)
            entries.push_back(text);
    }
    entries.insert(entries.end(), replaced.begin(), replaced.end());
    return entries;
}

// The threads of the processes.
std::vector<pid_t> threadsOf(const std::vector<pid_t>& processes)
{
    std::vector<pid_t> threads;
    for (const pid_t process : processes) {
        for (const auto& thread : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task"))
            threads.push_back(std::stoi(thread.path().filename().string()));
    }
    return threads;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Waits for the predicate up to kPatience of the process's time. The program's waits go through
// whileRunning.
template <typename Predicate>
bool eventually(pid_t process, Predicate ready)
{
    UndelayedClock clock(process);
    for (const std::int64_t began = clock.now(); clock.now() - began < kPatience;) {
        if (ready())
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return ready();
}

// Windows come and go while the program starts: a request on one already gone is no fault.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The window with that title among the children of the root, or 0.
Window findWindow(Display* connection, const char* title)
{
    Window root = DefaultRootWindow(connection), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(connection, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(connection, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

namespace KorvTest {

TanselSession::TanselSession(const Setup& setup)
    : setup(setup)
{
    std::filesystem::copy(KORV_RUN_DIR, workFolder.path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    workFolder.write("settings.xml",
        "<settings fullscreen=\"0\" width=\"" + std::to_string(setup.width) + "\" height=\""
            + std::to_string(setup.height) + "\"/>");
    if (setup.debug)
        workFolder.write("debug.xml", "<debug/>");
    if (!setup.mod.empty())
        std::filesystem::copy(setup.mod, workFolder.file("mod"), std::filesystem::copy_options::recursive);
}

TanselSession::~TanselSession()
{
    if (connection)
        XCloseDisplay(connection);
    starvedCpu.reset();
    for (pid_t* process : {&programProcess, &serverProcess}) {
        if (*process <= 0 || (process == &programProcess && exited))
            continue;
        kill(*process, SIGKILL);
        waitpid(*process, nullptr, 0);
    }
}

void TanselSession::writeMod(const Files& files) const
{
    for (const auto& [path, text] : files)
        workFolder.write("mod/" + path, text);
}

void TanselSession::writeRoom(const std::string& room, const Files& files) const
{
    workFolder.write("mod/media/init.txt", "media/" + room + "\n");
    for (const auto& [name, text] : files)
        workFolder.write("mod/media/" + room + "/" + name, text);
}

void TanselSession::start()
{
    startServer();
    startProgram();
    focusWindow();
}

void TanselSession::starve()
{
    ASSERT_TRUE(running()) << output();
    starvedCpu = std::make_unique<StarvedCpu>(threadsOf({programProcess}));
}

void TanselSession::crowd()
{
    ASSERT_TRUE(running()) << output();
    starvedCpu = std::make_unique<StarvedCpu>(threadsOf({programProcess, serverProcess}), StarvedCpu::Crowd{2, 0});
}

void TanselSession::limitFileSize(std::uint64_t bytes)
{
    ASSERT_TRUE(running()) << output();
    rlimit size;
    ASSERT_EQ(prlimit(programProcess, RLIMIT_FSIZE, nullptr, &size), 0);
    size.rlim_cur = bytes;
    ASSERT_EQ(prlimit(programProcess, RLIMIT_FSIZE, &size, nullptr), 0);
}

void TanselSession::setFaults(const std::string& lines) const
{
    const std::string written = std::string(kFaultsFile) + ".new";
    workFolder.write(written, lines);
    std::rename(workFolder.file(written).c_str(), workFolder.file(kFaultsFile).c_str());
}

void TanselSession::startServer()
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string descriptor = std::to_string(ends[1]);
    // Large enough for the whole window, whose pixels a screenshot reads back.
    const std::string screen = std::to_string(std::max(setup.width, kScreenWidth)) + "x"
        + std::to_string(std::max(setup.height, kScreenHeight)) + "x24";
    std::vector<std::string> arguments = {
        "Xvfb", "-displayfd", descriptor, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv = pointers(arguments);
    serverProcess = fork();
    ASSERT_GE(serverProcess, 0);
    if (serverProcess == 0) {
        close(ends[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string number;
    char byte;
    while (read(ends[0], &byte, 1) == 1 && byte != '\n')
        number += byte;
    close(ends[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
}

void TanselSession::startProgram()
{
    std::vector<std::string> settings = {"ALSOFT_DRIVERS=null", "LP_NUM_THREADS=0",
        // The sanitizers' settings of the test program, leak checking with its suppressions included;
        // the list of the suppressions used is left out of the program's output.
        std::string("ASAN_OPTIONS=") + __asan_default_options() + (setup.faults ? ":verify_asan_link_order=0" : ""),
        std::string("LSAN_OPTIONS=") + __lsan_default_options() + ":print_suppressions=0"};
    if (setup.faults) {
        if (!std::filesystem::exists(workFolder.file(kFaultsFile)))
            setFaults("");
        settings.push_back(std::string("LD_PRELOAD=") + KORV_FAULT_PRELOAD);
        settings.push_back("KORV_FAULTS=" + workFolder.file(kFaultsFile));
    }
    const std::string programDisplay = setup.programDisplay.value_or(display);
    if (!programDisplay.empty())
        settings.push_back("DISPLAY=" + programDisplay);
    // A display other than the session's is met as a person's program meets it.
    if (!setup.programDisplay)
        settings.push_back("SDL_VIDEODRIVER=x11");
    std::vector<std::string> environment = childEnvironment(settings);
    std::vector<char*> envp = pointers(environment);
    // Another build's program may be tried on the tests (KORV_TANSEL in the environment).
    const char* chosen = std::getenv("KORV_TANSEL");
    std::string program = chosen ? chosen : KORV_TANSEL;
    std::vector<std::string> arguments = {program};
    std::vector<char*> argv = pointers(arguments);
    const std::string folder = workFolder.path();
    const std::string outputPath = workFolder.file(kOutputFile);
    programProcess = fork();
    ASSERT_GE(programProcess, 0);
    if (programProcess == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // Dropped from the bound of what the program may hold, which root's program is given.
        if (!setup.fileOverride) {
            for (int capability : WithoutFileOverride::CAPABILITIES)
                prctl(PR_CAPBSET_DROP, capability);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

void TanselSession::focusWindow()
{
    XSetErrorHandler(ignoreXErrors);
    ASSERT_TRUE(eventually(serverProcess, [&] { return (connection = XOpenDisplay(display.c_str())) != nullptr; }));
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(connection, &event, &error, &major, &minor));
    // A server starved on a busy machine may take its key's release late: it must not repeat
    // the key meanwhile, as it does for a key held down.
    XAutoRepeatOff(connection);
    // A program may end as soon as it has made its window (or before): then there is none to focus.
    const bool found = whileRunning([&] { return (window = findWindow(connection, "TANSEL")) != 0; });
    if (!running())
        return;
    ASSERT_TRUE(found) << output();
    XWindowAttributes attributes;
    const bool viewable = whileRunning(
        [&] { return XGetWindowAttributes(connection, window, &attributes) && attributes.map_state == IsViewable; });
    if (!running())
        return;
    ASSERT_TRUE(viewable) << output();
    XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    XSync(connection, False);
}

bool TanselSession::running()
{
    if (exited || programProcess <= 0)
        return false;
    int status = 0;
    if (waitpid(programProcess, &status, WNOHANG) != programProcess)
        return true;
    exited = true;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

bool TanselSession::whileRunning(const std::function<bool()>& ready)
{
    eventually(programProcess, [&] {
        const bool alive = running();
        return ready() || !alive;
    });
    return ready();
}

bool TanselSession::waitFor(const std::string& path, const std::string& text, int count)
{
    return whileRunning([&] { return occurrences(readFile(path), text) >= count; });
}

bool TanselSession::waitForLog(const std::string& text, int count)
{
    return waitFor(workFolder.file(kLogFile), text, count);
}

bool TanselSession::waitForOutput(const std::string& text)
{
    return waitFor(workFolder.file(kOutputFile), text, 1);
}

bool TanselSession::waitForStall()
{
    const std::string marker = workFolder.file(std::string(kFaultsFile) + ".stalled");
    return whileRunning([&] { return std::filesystem::exists(marker); });
}

std::unique_ptr<Korvid::Image> TanselSession::takeScreenshot()
{
    const auto screenshots = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(workFolder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Screenshot ", 0) == 0 && entry.path().extension() == ".png")
                found.push_back(entry.path());
        }
        return found;
    };
    const std::vector<std::filesystem::path> before = screenshots();
    pressKey(XK_F8);
    std::unique_ptr<Korvid::Image> shot;
    // The file may show before the program has finished writing it.
    whileRunning([&] {
        for (const auto& path : screenshots()) {
            if (std::find(before.begin(), before.end(), path) != before.end())
                continue;
            shot = std::make_unique<Korvid::Image>(path.string().c_str());
            if (!shot->isLoaded())
                shot.reset();
        }
        return shot != nullptr;
    });
    return shot;
}

int TanselSession::waitForExit()
{
    whileRunning([] { return false; });
    return exited ? exitStatus : -1;
}

int TanselSession::endBySignal(int signal)
{
    if (running())
        kill(programProcess, signal);
    return waitForExit();
}

int TanselSession::closeWindow()
{
    EXPECT_NE(connection, nullptr);
    if (!connection)
        return -1;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &request);
    XSync(connection, False);
    return waitForExit();
}

int TanselSession::endServer()
{
    if (connection) {
        XCloseDisplay(connection);
        connection = nullptr;
    }
    if (serverProcess > 0) {
        kill(serverProcess, SIGKILL);
        waitpid(serverProcess, nullptr, 0);
        serverProcess = -1;
    }
    return waitForExit();
}

int TanselSession::quitThroughConsole()
{
    pressKey(XK_Tab);
    type("project_bridge():Quit()");
    pressKey(XK_Return);
    return waitForExit();
}

void TanselSession::expectCleanQuit()
{
    EXPECT_EQ(quitThroughConsole(), 0) << output();
    EXPECT_EQ(log().find("LUA ERROR"), std::string::npos) << log();
    EXPECT_EQ(output().find("Sanitizer"), std::string::npos) << output();
}

std::string TanselSession::log() const
{
    return readFile(workFolder.file(kLogFile));
}

std::string TanselSession::output() const
{
    return readFile(workFolder.file(kOutputFile));
}

void TanselSession::sendKey(unsigned int keycode, bool shift)
{
    const KeyCode shiftKey = XKeysymToKeycode(connection, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(connection, shiftKey, True, CurrentTime);
    // Apart in time, so the same key typed twice is not taken for the key held down.
    XTestFakeKeyEvent(connection, keycode, True, kKeyDelay);
    XTestFakeKeyEvent(connection, keycode, False, kKeyDelay);
    if (shift)
        XTestFakeKeyEvent(connection, shiftKey, False, CurrentTime);
    XSync(connection, False);
}

void TanselSession::pressKey(unsigned long keysym)
{
    ASSERT_NE(connection, nullptr);
    const KeyCode keycode = XKeysymToKeycode(connection, keysym);
    ASSERT_NE(keycode, 0) << "no key for keysym " << keysym;
    sendKey(keycode, false);
}

void TanselSession::type(const std::string& text)
{
    ASSERT_NE(connection, nullptr);
    int lowest = 0, highest = 0;
    XDisplayKeycodes(connection, &lowest, &highest);
    for (char character : text) {
        // Printable ASCII characters are their own key symbols. The main keyboard comes
        // first (lowest codes), unshifted before shifted, as a person types them.
        const KeySym keysym = static_cast<unsigned char>(character);
        bool typed = false;
        for (int keycode = lowest; keycode <= highest && !typed; ++keycode) {
            for (int level = 0; level < 2 && !typed; ++level) {
                if (XkbKeycodeToKeysym(connection, static_cast<KeyCode>(keycode), 0, level) == keysym) {
                    sendKey(static_cast<unsigned int>(keycode), level == 1);
                    typed = true;
                }
            }
        }
        ASSERT_TRUE(typed) << "no key types '" << character << "'";
    }
}

void TanselSession::click(int x, int y)
{
    press(x, y);
    release(x, y);
}

void TanselSession::press(int x, int y)
{
    sendButton(x, y, true);
}

void TanselSession::release(int x, int y)
{
    sendButton(x, y, false);
}

void TanselSession::sendButton(int x, int y, bool down)
{
    ASSERT_NE(connection, nullptr);
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(connection, window, DefaultRootWindow(connection), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(connection, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(connection, 1, down ? True : False, CurrentTime);
    XSync(connection, False);
}

} // namespace KorvTest
