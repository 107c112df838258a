#include "KorvByteReader.h"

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
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[position + static_cast<size_t>(i)]);
    position += 4;
    return true;
}

bool ByteReader::f32(double& value)
{
    uint32_t bits;
    const bool read = u32(bits);
    float narrowed;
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
