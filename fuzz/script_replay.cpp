#include "KorvScriptFuzzer.h"

#include <cstdio>

// Runs Lua programs where the script fuzzer's programs run: an echoed program, or one cut
// down from it by hand. Usage: script_replay <program.lua>...
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program.lua>...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string error = KorvFuzz::runScriptFile(argv[i]);
        std::printf("%s: %s\n", argv[i], error.empty() ? "ran to its end" : error.c_str());
        failures += error.empty() ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
