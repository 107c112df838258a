/*
 * Gives each manager its own OpenAL device and context, and keeps a shared list of the managers
 * that have one, newest last. A new sound is recorded with the newest manager, so that its source
 * and buffer can be freed while their context still exists. closeDevice is the one way down: the
 * destructor, a repeated or failed initAL and process exit all go through it. The listener setters
 * act on whichever context is current, not on the manager they are called on.
 */
#include "KorvSoundManager.h"

#include "KorvLogger.h"
#include "KorvSound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>

namespace Korvid {

namespace {

// The managers with an open device, in the order they opened it; the last one's context is
// the one new sounds are made in.
std::vector<SoundManager*>& openManagers()
{
    static std::vector<SoundManager*> managers;
    return managers;
}

} // namespace

SoundManager::SoundManager()
{
    initAL();
}

SoundManager::~SoundManager()
{
    closeDevice();
}

void SoundManager::watchSound(Sound* sound)
{
    if (openManagers().empty())
        return;
    std::vector<Watched<Sound>>& watched = openManagers().back()->sounds;
    // Entries that have become null are dropped here, so the list does not grow with every sound
    // ever made.
    watched.erase(std::remove(watched.begin(), watched.end(), nullptr), watched.end());
    watched.emplace_back(sound);
}

void SoundManager::closeDevice()
{
    std::vector<SoundManager*>& managers = openManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    // OpenAL calls act on the current context, so this one is made current before its sources and
    // buffers are released.
    if (context && alcMakeContextCurrent(context)) {
        for (Sound* sound : sounds) {
            if (sound)
                sound->releaseSourceAndBuffer();
        }
    }
    sounds.clear();
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

void SoundManager::closeAllDevices()
{
    // Ends because closeDevice takes its own manager off the list each time.
    while (!openManagers().empty())
        openManagers().back()->closeDevice();
}

void SoundManager::initAL()
{
    alGetError();
    if (alcGetCurrentContext())
        Logger::log("AL already initialized\n");

    // A second call opens a new device in place of the first.
    closeDevice();
    device = alcOpenDevice(nullptr);
    if (!device) {
        Logger::log("SOUND ERROR: InitializeAL: Cannot open preferred device\n");
        return;
    }
    // Any failed step ends in closeDevice, which copes with a missing context and closes just the
    // device.
    context = alcGetError(device) == ALC_NO_ERROR ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || alcGetError(device) != ALC_NO_ERROR || !alcMakeContextCurrent(context)
        || alcGetError(device) != ALC_NO_ERROR) {
        closeDevice();
        return;
    }
    // The static registers the handler once. The closeDevice call above has already built the
    // list, so at exit the handler runs before the list is destroyed.
    [[maybe_unused]] static const bool closedAtExit = std::atexit(closeAllDevices) == 0;
    openManagers().push_back(this);

    alGetError();
    // The first three numbers are the forward direction, the last three the up direction.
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
