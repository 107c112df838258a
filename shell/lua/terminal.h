#pragma once

#include "KorvColor.h"
#include "KorvFollowed.h"
#include "KorvLogFile.h"
#include "program.h"

#include <atomic>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct lua_State;

namespace Korvid {
class CoreInput;
class Event;
class EventHandler;
class Screen;
class ScreenLabel;
} // namespace Korvid

class storedfunc;

// The console automaton and the process's one Lua interpreter. The host side runs
// script text and keeps compiled functions; the console side shows a column of text
// lines and an entry line in debug mode, and writes "debug_log.txt" always.
class terminal_auto : public automaton {
public:
    static const Korvid::Color output_color;
    static const Korvid::Color entry_color;
    static const Korvid::Color error_color;
    // The log's file, in the working folder, which the log writes at its end.
    static constexpr const char* log_path = "debug_log.txt";

    // Opens (empties) the log, copies debugMode into `enabled` and becomes the singleton, whose
    // log takes the engine's lines for the game maker (Logger::logForGame). A log that cannot be
    // written is said once on the error stream, where its records go instead.
    terminal_auto();
    // Closes the interpreter, releases the console's screen and listener, closes the log.
    ~terminal_auto() override;

    // The most recently constructed console, or null.
    static terminal_auto* singleton();
    lua_State* lua() const { return luaState; }

    // Host (interpreter, text, stored functions).

    // Opens the interpreter, the script modules, the module loaders and the globals,
    // then loads the script class library: a failure there ends the process with the
    // error's message on the error stream.
    void init_interpreter();
    // Loads the class library's module of that name (load_library_module); a failure ends
    // the process as above.
    void lua_require(const char* name);
    // Loads the library module of every name of a list file of the class library
    // ("media/UI_classes.txt" at its mount point), in order.
    void lua_require_all(const std::string& listPath);
    // Compiles and runs the text; failures are reported and logged. True on success.
    // `source` names where the text comes from ("media/game/onLoad.lua") in the messages of
    // its errors; without one they quote the text's first line.
    bool execute(const std::string& text, const std::string& source = {});
    // A new stored function of the compiled text, owned by the caller; null when the text
    // does not compile, which is shown on the console and in the log in debug mode, and on
    // the error stream otherwise; null also when the registry could not keep it (a finalizer's
    // error, no memory), which is reported as a failed run. `source` as for execute.
    storedfunc* compile(const std::string& text, const std::string& source = {});
    // A new stored function holding the value at the stack index, which stays on the stack;
    // null when the registry could not keep it, as for compile.
    storedfunc* funcFromStack(int index);
    // Sets a script global; the text overload takes a zero-terminated text. A failure
    // (a finalizer's error, no memory) is reported as a failed run.
    void inject_global(const char* name, const char* value);
    void inject_global(const char* name, double value);
    void inject_global(const char* name, int value);
    void inject_global(const char* name, bool value);

    // Shows a failed compile or run: the error line and the message on the console
    // while enabled, and `record` in the log.
    void report_failure(int status, bool compiling, const std::string& message, const std::string& record);
    // Reports a failed run of a stored function, or of the event handler given. A message
    // raised again in the next frame, or by the handler at its next run however many frames
    // later, is not shown again but counted: "LUA ERROR repeated N times: " + message goes to
    // the log (and the console) after 10, 100, 1000... repeats and when a frame passes without
    // it, or the handler runs without it (end_repeats_of) or ends.
    void report_repeating_failure(int status, const std::string& message, Korvid::EventHandler* handler = nullptr);
    // The handler ran without failing: the counts of its failures end.
    void end_repeats_of(Korvid::EventHandler* handler);
    // Writes one record and a line end to the log (or the error stream), whole, from any thread.
    // A record the log cannot take at once is left out; the first one left out is said on the
    // error stream, with the reason.
    void write_log(const std::string& record);

    // Console.

    // Builds the interpreter and sizes the console; in debug mode also the labels and the key listener.
    void insert() override;
    // Ends the counts of failures that stopped repeating; runs a clearing asked for by
    // reset. Does not count frames.
    void tick() override;
    // The base die; in debug mode also leaves the input state.
    void die() override;
    // Key-down events of the input state, in debug mode.
    void handleEvent(Korvid::Event* event) override;

    // One console line, unwrapped.
    void print_line(const std::string& text, const Korvid::Color& colour);
    // The text broken at line feeds and every max_width characters, at most `limit`
    // lines (0 no limit, negative one screen); the rest waits behind a prompt.
    void print_lines(const std::string& text, const Korvid::Color& colour, int limit);
    // "Error compiling: " or "Error running: " and the status word, on the console and in the log.
    void print_errorcode(int status, bool compiling);
    // Every line the console shows in the error colour goes through here, so that the log
    // holds it as well: the text on the console (while enabled), and `record` (the text
    // itself when empty) in the log.
    void print_error(const std::string& text, const std::string& record = {});
    // Set one line label directly; indices outside the lines are ignored.
    void setLine(int index, const std::string& text);
    void setColor(int index, const Korvid::Color& colour);
    void setEntry(const std::string& text);
    // Clears the lines and the entry label now; reset does it at the next tick.
    void minireset();
    void reset();
    void set_hidden(bool hide);
    void setOverride(bool takeOver);
    // Logs, echoes and runs `entry`, then empties it.
    void process_entry();
    // Listens to the key-down events of the core's input state.
    void setup_events();

    Korvid::Screen* screen = nullptr;
    Korvid::ScreenLabel* entryLabel = nullptr;
    std::vector<Korvid::ScreenLabel*> lineLabels;
    std::string entry;
    std::string lastCommand;
    std::string pending;
    Korvid::Color pendingColor;
    int lineCount = 0;
    bool resetPending = false;
    Korvid::LogFile log{log_path};
    std::atomic<bool> logFailureSaid{false};
    double line_height = 0;
    int max_width = 0;
    int max_height = 0;
    bool enabled;
    bool hidden = true;
    bool overrideMode = false;

private:
    friend class storedfunc;

    // The Logger's game log: the singleton's log.
    static void writeGameLog(const char* line);
    [[noreturn]] static void endForFailedStart(const std::string& message);
    void openModules();
    // Closes the interpreter: its event handlers hear nothing more.
    void closeInterpreter();
    // The game's loader (its files through the search path), the class library's, and the
    // require that uses them.
    void addModuleLoader();
    void setHostGlobals();
    // A new stored function taking the value on top of the stack; null, with the failure
    // reported, when the registry could not take it.
    storedfunc* storeTop();
    // Sets the global to what `push(L)` pushes, in a protected call.
    template <class Push>
    void setGlobal(const char* name, Push push);
    // Reports the failure whose error value is on top of the stack (report_failure with the
    // "LUA ERROR: " record) and pops it.
    void report_failure_on_stack(int status, bool compiling);
    void requireClassLibrary();
    void measure();
    void makeLabels();
    Korvid::ScreenLabel* makeLabel();
    // Places the line labels so that the newest line is at the bottom once the ring is full.
    void output_cycle();
    void handleKey(int key, char16_t character);
    void showEntry();
    // Ends the override, shows the console and clears it.
    void leaveOverride();
    // Writes the counts of failures not raised in the last frame and forgets them.
    void endRepeats();
    void reportRepeats(const std::string& message, long repeats);

    // A failure being raised frame after frame, or run after run of a handler.
    struct repetition {
        int lastFrame;
        long repeats;
        long written;
    };
    // The handler that raises it (null: frame after frame) and the message.
    using repetition_key = std::pair<const Korvid::EventHandler*, std::string>;

    // Writes the count of the failure if it has one not written yet.
    void reportUnwritten(const repetition_key& key, const repetition& streak);
    // A handler with counted failures ended: their counts end. It is not read.
    void handlerEnded(Korvid::EventHandler* handler);

    static terminal_auto* _singleton;

    lua_State* luaState = nullptr;
    Korvid::CoreInput* keySource = nullptr;
    std::unordered_set<storedfunc*> storedFunctions;
    std::map<repetition_key, repetition> repetitions;
    Korvid::Followed<&terminal_auto::handlerEnded> failingHandlers{this};
};

// The word for an interpreter status code ("UNKNOWN" for codes without one).
const char* readable_error(int status);

// The value's text form; "(Unprintable)" for a value without one.
std::string lua_message(lua_State* L, int index);

// A protected call of the function below its arguments on the stack, as the host runs
// scripts (an interruptible_call): an error value without text becomes a text that names where
// it was raised ("(Unprintable) raised at media/game/onLoad.lua:3"). On failure the message is
// left on the stack. While it runs, the activity record names the called function's file. Once
// script calls are refused (a quit request), it calls nothing and answers 0 with nil results.
int host_pcall(lua_State* L, int argumentCount, int resultCount);

// A protected call of the function on the stack. On failure the message stays on the
// stack and the global "__customError" is called with a copy of it, itself protected:
// a missing or failing handler is ignored.
int pcall(lua_State* L, int argumentCount, int resultCount);
