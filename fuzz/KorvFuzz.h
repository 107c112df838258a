#pragma once

#include <functional>
#include <string>
#include <vector>

// The shared part of the fuzz targets: libFuzzer's entry points call the two functions
// that each target defines.
namespace KorvFuzz {

using Bytes = std::string;

// Defined by each target: small valid files, made by the project's own writers, that
// start the corpus.
std::vector<Bytes> seeds();
// Defined by each target: hands one input to the reader under test.
void read(const Bytes& input);

// Writes the bytes to the named file in a folder that lives as long as the process
// (each call replaces the last) and answers its path.
std::string inputFile(const Bytes& bytes, const std::string& name = "input");
// The bytes that `write` put in the file whose path it is given.
Bytes writtenBy(const std::function<bool(const std::string& path)>& write);

} // namespace KorvFuzz
