/*
 * Passes the entity's world position and axes to the sound manager on each update.
 */
#include "KorvSceneSoundListener.h"

#include "KorvCoreServices.h"
#include "KorvSoundManager.h"

namespace Korvid {

void SceneSoundListener::Update()
{
    SoundManager* sounds = CoreServices::getInstance()->getSoundManager();
    Matrix4 world = getConcatenatedMatrix();
    sounds->setListenerPosition(world.getPosition());
    // Rows 2 and 1 are the z and y axes: an identity matrix gives forward (0, 0, -1).
    Vector3 forward(-world.m[2][0], -world.m[2][1], -world.m[2][2]);
    Vector3 up(world.m[1][0], world.m[1][1], world.m[1][2]);
    sounds->setListenerOrientation(forward, up);
}

} // namespace Korvid
