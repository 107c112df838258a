#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Generated Lua programs against the five script modules, as a game maker's mistakes would
// call them: objects made through constructors, entries called with arguments of the right
// kind but bad values, and per mode deletes, dropped handles, objects that refer to deleted
// ones, handlers that delete what delivers to them, values at the edges of what the libraries
// accept. The entries and their argument kinds come from the modules themselves, so new
// entries are covered. A program is drawn from a string of choices: libFuzzer's input, or
// choices made from a seed. No program steps around the handles of deleted objects: using one
// must raise the argument error, which the program catches.
namespace KorvFuzz {

// The modes the fuzz targets and the smoke test run, each a way of making programs (see the
// mode table of KorvScriptGenerator.cpp).
extern const std::vector<std::string> scriptFuzzModes;

// Runs the program the choices make in the named mode, in the mode's host (aborts for an
// unknown mode). With KORV_SCRIPT_FUZZ_ECHO set in the environment, says each statement before
// running it, after a line naming the mode and the prelude they need: to the standard error
// stream for "1", else to the file it names. The lines form a Lua program that repeats the run
// (see runScriptFile).
void runScriptProgram(const std::string& mode, const std::string& choices);

// Runs a Lua program, such as an echoed one, where generated programs run: in the host of the
// mode its first line names, as an echo begins ("-- script fuzz mode lifetimes"), else in the
// test core's. Answers its error message, empty when it ran to its end.
std::string runScriptFile(const std::string& path);

// `count` choices drawn from the engine's random generator seeded with `seed`.
std::string seededChoices(unsigned int seed, std::size_t count);

} // namespace KorvFuzz
