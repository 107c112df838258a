#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <AL/alc.h>

#include <vector>

namespace Korvid {

class Sound;

// Opens the audio device, makes the one context every sound plays in, and holds the
// listener. Without a device the manager stays silent and sounds do nothing audible.
// A device still open when the process exits is closed then, as the manager's end closes it.
class SoundManager : public ObjectLife {
public:
    SoundManager();
    virtual ~SoundManager();

    void initAL();

    void setListenerPosition(Vector3 position);
    void setListenerOrientation(Vector3 forward, Vector3 up);
    void setGlobalVolume(double globalVolume);

    bool hasDevice() const { return device != nullptr; }

    // Watches a sound made in the context of the manager that opened its device last: the
    // source and buffer of a sound still alive are freed before that context goes.
    static void watchSound(Sound* sound);
    // Closes every device still open, as each manager's end would; run at exit too, before OpenAL
    // unloads and complains of every device still open.
    static void closeAllDevices();

private:
    // Frees the watched sounds' sources and buffers, makes no context current, destroys the
    // context and closes the device, in that order.
    void closeDevice();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<Watched<Sound>> sounds;
};

} // namespace Korvid
