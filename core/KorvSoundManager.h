#pragma once

#include "KorvBase.h"
#include "KorvVector3.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace Korvid {

// Opens the audio device, makes the one context every sound plays in, and holds the
// listener. Without a device the manager stays silent and sounds do nothing audible.
class SoundManager : public KorvBase {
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

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
};

} // namespace Korvid
