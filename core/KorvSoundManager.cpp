#include "KorvSoundManager.h"

#include "KorvLogger.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace Korvid {

SoundManager::SoundManager()
{
    initAL();
}

SoundManager::~SoundManager()
{
    if (context) {
        alcSuspendContext(context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

void SoundManager::releaseDevice()
{
    if (context) {
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    alcCloseDevice(device);
    device = nullptr;
}

void SoundManager::initAL()
{
    alGetError();
    if (alcGetCurrentContext())
        Logger::log("AL already initialized\n");

    device = alcOpenDevice(nullptr);
    if (!device) {
        Logger::log("SOUND ERROR: InitializeAL: Cannot open preferred device\n");
        return;
    }
    if (alcGetError(device) != ALC_NO_ERROR) {
        releaseDevice();
        return;
    }
    context = alcCreateContext(device, nullptr);
    if (!context || alcGetError(device) != ALC_NO_ERROR) {
        releaseDevice();
        return;
    }
    if (!alcMakeContextCurrent(context) || alcGetError(device) != ALC_NO_ERROR) {
        releaseDevice();
        return;
    }

    alGetError();
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, orientation);

    alGetError();
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    Logger::log("OpenAL initialized...\n");
}

void SoundManager::setListenerPosition(Vector3 position)
{
    alListener3f(AL_POSITION, static_cast<ALfloat>(position.x), static_cast<ALfloat>(position.y),
        static_cast<ALfloat>(position.z));
}

void SoundManager::setListenerOrientation(Vector3 forward, Vector3 up)
{
    const ALfloat orientation[6] = {static_cast<ALfloat>(forward.x), static_cast<ALfloat>(forward.y),
        static_cast<ALfloat>(forward.z), static_cast<ALfloat>(up.x), static_cast<ALfloat>(up.y),
        static_cast<ALfloat>(up.z)};
    alListenerfv(AL_ORIENTATION, orientation);
}

void SoundManager::setGlobalVolume(double globalVolume)
{
    alListenerf(AL_GAIN, static_cast<ALfloat>(globalVolume));
}

} // namespace Korvid
