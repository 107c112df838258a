#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace KorvBench {

// Runs the registered benchmarks with their repetitions interleaved, so a change in the machine's
// load reaches an entry and its reference alike.
inline void runInterleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

} // namespace KorvBench
