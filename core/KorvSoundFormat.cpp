/*
 * Names a sound file's format from its first twelve bytes and falls back on the file name's
 * extension when they match nothing. A file that cannot be opened takes the same fallback, because
 * its byte count stays 0 and no signature test passes.
 */
#include "KorvSoundFormat.h"

#include "OSBasics.h"

#include <cctype>
#include <cstring>

namespace Korvid {

namespace {

constexpr size_t SIGNATURE_BYTES = 12;

SoundFormat formatOfSignature(const char (&bytes)[SIGNATURE_BYTES], size_t count)
{
    // The count guards each comparison against a short read: 11 bytes can still match OggS but not
    // WAVE.
    if (count >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return SoundFormat::Wave;
    if (count >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return SoundFormat::OggVorbis;
    return SoundFormat::Unknown;
}

SoundFormat formatOfExtension(const String& fileName)
{
    size_t dot = fileName.rfind(".");
    if (dot == String::npos)
        return SoundFormat::Unknown;
    std::string extension = fileName.substr(dot + 1).getSTLString();
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "wav")
        return SoundFormat::Wave;
    if (extension == "ogg" || extension == "oga")
        return SoundFormat::OggVorbis;
    return SoundFormat::Unknown;
}

} // namespace

SoundFormat soundFormatOf(const String& fileName)
{
    char bytes[SIGNATURE_BYTES] = {};
    size_t count = 0;
    if (OSFILE* file = OSBasics::open(fileName, "rb")) {
        count = OSBasics::read(bytes, 1, sizeof bytes, file);
        OSBasics::close(file);
    }
    SoundFormat format = formatOfSignature(bytes, count);
    return format == SoundFormat::Unknown ? formatOfExtension(fileName) : format;
}

} // namespace Korvid
