#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"
#include "KorvVector3.h"

#include <AL/alc.h>

namespace Korvid {

// Opens the audio device, makes the one context every sound plays in, and holds the
// listener. Without a device the manager stays silent and sounds do nothing audible.
class SoundManager : public ObjectLife {
public:
    SoundManager();
    virtual ~SoundManager();

    void initAL();

    void setListenerPosition(Vector3 position);
    void setListenerOrientation(Vector3 forward, Vector3 up);
    void setGlobalVolume(double globalVolume);

    bool hasDevice() const { return device != nullptr; }

private:
    void releaseDevice();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

} // namespace Korvid
