/*
 * Owns a positional sound and, on each update, copies the entity's world position, and its
 * direction if wanted, to it.
 */
#include "KorvSceneSound.h"

#include "KorvSound.h"

namespace Korvid {

SceneSound::SceneSound(const String& fileName, double referenceDistance, double maxDistance, bool directionalSound)
    : directionalSound(directionalSound)
    , sound(new Sound(fileName))
{
    sound->setIsPositional(true);
    sound->setPositionalProperties(referenceDistance, maxDistance);
}

SceneSound::~SceneSound()
{
    // Announced before the delete, while the sound still exists.
    announceEnd();
    delete sound;
}

void SceneSound::Update()
{
    Matrix4 world = getConcatenatedMatrix();
    sound->setSoundPosition(world.getPosition());
    // Row 2 is the z axis; an unrotated, unscaled entity gives (0, 0, -1).
    if (directionalSound)
        sound->setSoundDirection(Vector3(-world.m[2][0], -world.m[2][1], -world.m[2][2]));
}

} // namespace Korvid
