/*
 * Hands the entity's world position and a fixed orientation to the shared sound manager as the
 * listener's on each update.
 */
#include "KorvScreenSoundListener.h"

#include "KorvCoreServices.h"
#include "KorvSoundManager.h"

namespace Korvid {

void ScreenSoundListener::Update()
{
    SoundManager* sounds = CoreServices::getInstance()->getSoundManager();
    Matrix4 world = getConcatenatedMatrix();
    sounds->setListenerPosition(world.getPosition());
    sounds->setListenerOrientation(Vector3(0, 0, -1), Vector3(0, 1, 0));
}

} // namespace Korvid
