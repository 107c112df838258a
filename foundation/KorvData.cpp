/*
 * Owns one malloc'd byte buffer and swaps it whole. loadFromFile and setFromString fill a new
 * block first and hand it to replaceBuffer last, so a failure before that point leaves the old
 * bytes and dataSize in place. saveToFile and getAsString only read the buffer.
 */
#include "KorvData.h"

#include "KorvLogger.h"
#include "KorvReplacingFile.h"
#include "OSBasics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Korvid {

Data::~Data()
{
    std::free(data);
}

// Takes ownership of `bytes`, which must come from malloc and must not be the current buffer,
// since that is freed first.
void Data::replaceBuffer(char* bytes, int32_t size)
{
    std::free(data);
    data = bytes;
    dataSize = size;
}

bool Data::loadFromFile(const String& fileName)
{
    OSFILE* file = OSBasics::open(fileName, "rb");
    if (!file)
        return false;
    int32_t length = OSBasics::fileLength(file);
    // One spare byte keeps the allocation from being empty, so an empty file still
    // counts as a buffer obtained.
    char* bytes = length >= 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)) : nullptr;
    if (!bytes) {
        OSBasics::close(file);
        return false;
    }
    size_t bytesRead = length > 0 ? OSBasics::read(bytes, 1, static_cast<size_t>(length), file) : 0;
    OSBasics::close(file);
    replaceBuffer(bytes, static_cast<int32_t>(bytesRead));
    return true;
}

bool Data::saveToFile(const String& fileName) const
{
    if (ReplacingFile::replace(fileName, data, static_cast<size_t>(dataSize)))
        return true;
    Logger::logForGame("Error saving data file: %s: %s\n", fileName.c_str(), std::strerror(errno));
    return false;
}

String Data::getAsString(StringEncoding encoding) const
{
    if (encoding != String::ENCODING_UTF8 || !data)
        return String();
    const void* zero = std::memchr(data, 0, static_cast<size_t>(dataSize));
    // The bytes "ab", 0, "cd" give a length of 2; without a zero byte the whole dataSize counts.
    size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : static_cast<size_t>(dataSize);
    return String(data, length);
}

void Data::setFromString(const String& text, StringEncoding encoding)
{
    size_t size = text.getDataSizeWithEncoding(encoding);
    // malloc(0) may return null, so the spare byte keeps empty text from looking like a failed
    // allocation.
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    if (!bytes)
        return;
    if (size > 0)
        std::memcpy(bytes, text.getDataWithEncoding(encoding), size);
    replaceBuffer(bytes, static_cast<int32_t>(size));
}

} // namespace Korvid
