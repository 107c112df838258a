#pragma once

#include "KorvString.h"

namespace Korvid {

enum class SoundFormat {
    Unknown,
    Wave,
    OggVorbis,
};

// The format a sound file holds, told by its first bytes ("RIFF" with "WAVE" at byte 8,
// or "OggS"); only when those tell neither, by its extension (wav, ogg or oga, in any case).
SoundFormat soundFormatOf(const String& fileName);

} // namespace Korvid
