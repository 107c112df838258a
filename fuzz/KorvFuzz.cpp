/*
 * Connects libFuzzer to a target's own `seeds()` and `read()`: at start-up the seeds may be
 * written out as files, then each input goes to the reader as a byte string. The helpers share one
 * temporary folder, through which bytes become a file with a path and a writer's file becomes
 * bytes.
 */
#include "KorvFuzz.h"

#include "KorvTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace KorvFuzz {

namespace {

const KorvTest::TempDir& folder()
{
    // Made on the first call, so the folder is there whichever helper asks for it first.
    static const KorvTest::TempDir inputs;
    return inputs;
}

// With KORV_FUZZ_SEEDS naming a folder, the seeds are written there as seed-<n>.
void writeSeeds()
{
    const char* seedFolder = std::getenv("KORV_FUZZ_SEEDS");
    if (!seedFolder)
        return;
    std::vector<Bytes> made = seeds();
    for (size_t i = 0; i < made.size(); ++i) {
        // The stream creates no folder, so the one named must exist already; binary mode keeps the
        // bytes as the writer made them.
        std::ofstream out(std::string(seedFolder) + "/seed-" + std::to_string(i), std::ios::binary);
        out.write(made[i].data(), static_cast<std::streamsize>(made[i].size()));
    }
}

} // namespace

std::string inputFile(const Bytes& bytes, const std::string& name)
{
    folder().write(name, bytes);
    return folder().file(name);
}

Bytes writtenBy(const std::function<bool(const std::string& path)>& write)
{
    std::string path = folder().file("seed");
    // Every call uses the same file name, so going on after a failed write could return the bytes
    // of the seed before it.
    if (!write(path))
        std::abort();
    return KorvTest::readFile(path);
}

} // namespace KorvFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KorvFuzz::writeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy takes its length from `size`: the data has no terminating zero and may hold zero
    // bytes, and it belongs to libFuzzer.
    KorvFuzz::read(KorvFuzz::Bytes(reinterpret_cast<const char*>(data), size));
    return 0;
}
