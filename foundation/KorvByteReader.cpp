/*
 * Loads files into strings and decodes fixed-size values from them, with one position that each
 * successful read moves forward. The reader only refers to the caller's string, which must outlive
 * it. A failed read leaves the position where it was.
 */
#include "KorvByteReader.h"

#include "KorvLittleEndian.h"
#include "OSBasics.h"

#include <cstring>

namespace Korvid {

bool ByteReader::readWholeFile(const String& path, std::string& bytes)
{
    OSFILE* file = OSBasics::open(path, "rb");
    if (!file)
        return false;
    const int32_t length = OSBasics::fileLength(file);
    bool read = length >= 0;
    if (read) {
        bytes.resize(static_cast<size_t>(length));
        // Asks for one item of the whole length, so a short read does not count as 1; an empty
        // file skips the call.
        read = bytes.empty() || OSBasics::read(&bytes[0], bytes.size(), 1, file) == 1;
    }
    OSBasics::close(file);
    return read;
}

bool ByteReader::u32(uint32_t& value)
{
    value = 0;
    if (remaining() < 4)
        return false;
    value = readLittleEndian<uint32_t>(reinterpret_cast<const unsigned char*>(bytes.data() + position));
    position += 4;
    return true;
}

bool ByteReader::i32(int32_t& value)
{
    uint32_t bits;
    const bool read = u32(bits);
    value = static_cast<int32_t>(bits);
    return read;
}

bool ByteReader::f32(double& value)
{
    uint32_t bits;
    const bool read = u32(bits);
    float narrowed;
    // Copies the bit pattern: 0x3F800000 becomes 1.0.
    std::memcpy(&narrowed, &bits, sizeof narrowed);
    value = narrowed;
    return read;
}

bool ByteReader::raw(std::string& out, size_t count)
{
    if (remaining() < count)
        return false;
    out.assign(bytes, position, count);
    position += count;
    return true;
}

} // namespace Korvid
