#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Generated Lua programs against the five script modules, as a game maker's mistakes would
// call them: objects made through constructors, entries called with arguments of the right
// kind but bad values, and per mode deletes, dropped handles, forced collections and handles
// of the wrong class. The entries and their argument kinds come from the modules themselves,
// so new entries are covered. A program is drawn from a string of choices: libFuzzer's input,
// or choices made from a seed.
namespace KorvFuzz {

struct ScriptFuzzMode {
    const char* name;
    // Deletes objects it made, drops handles and forces collections between calls.
    bool deletes;
    // Passes handles of other classes, deleted handles and nil where objects are expected.
    bool crossClasses;
    // Keeps using handles whose object the engine freed (otherwise they are left alone).
    bool staleHandles;
};

// The modes the fuzz targets and the smoke test run.
extern const std::vector<ScriptFuzzMode> scriptFuzzModes;

// The mode of that name; aborts for an unknown name.
const ScriptFuzzMode& scriptFuzzMode(const std::string& name);

// Whether this build can tell a freed object from a live one (AddressSanitizer): without it,
// a mode that deletes may reach the stale handles it means to avoid.
bool tellsFreedObjects();

// Runs the program the choices make. With KORV_SCRIPT_FUZZ_ECHO set in the environment,
// prints each statement to the standard error stream before running it: the lines form a
// Lua program that repeats the run.
void runScriptProgram(const ScriptFuzzMode& mode, const std::string& choices);

// `count` choices drawn from the engine's random generator seeded with `seed`.
std::string seededChoices(unsigned int seed, std::size_t count);

} // namespace KorvFuzz
