#pragma once

#include "KorvBase.h"

namespace Korvid {

// Holds the audio device, the context every sound plays in, and the listener.
class SoundManager : public KorvBase {
public:
    SoundManager() = default;
    virtual ~SoundManager() = default;
};

} // namespace Korvid
