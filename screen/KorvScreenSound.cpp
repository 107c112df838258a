/*
 * Pushes the entity's world position into the sound it owns on each update, so the sound follows
 * the entity.
 */
#include "KorvScreenSound.h"

#include "KorvSound.h"

namespace Korvid {

ScreenSound::ScreenSound(const String& fileName, double referenceDistance, double maxDistance)
    : sound(new Sound(fileName))
{
    sound->setIsPositional(true);
    sound->setPositionalProperties(referenceDistance, maxDistance);
}

ScreenSound::~ScreenSound()
{
    // Comes first, while getSound() still points to a live sound.
    announceEnd();
    delete sound;
}

void ScreenSound::Update()
{
    Matrix4 world = getConcatenatedMatrix();
    sound->setSoundPosition(world.getPosition());
    sound->setSoundDirection(Vector3(0, 0, -1));
}

} // namespace Korvid
