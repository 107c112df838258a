#pragma once

#include "KorvString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvid {

// Reads little-endian values from a block of bytes, never past its end: a read that
// does not fit sets its value to 0 and answers false.
class ByteReader {
public:
    explicit ByteReader(const std::string& bytes)
        : bytes(bytes)
    {
    }

    // Every byte of a file of the file layer; false when it cannot be opened or read.
    static bool readWholeFile(const String& path, std::string& bytes);

    size_t remaining() const { return bytes.size() - position; }
    bool u32(uint32_t& value);
    // A 32-bit float, widened.
    bool f32(double& value);
    // `count` bytes into `out`; nothing is consumed when they do not fit.
    bool raw(std::string& out, size_t count);

private:
    const std::string& bytes;
    size_t position = 0;
};

} // namespace Korvid
