/*
 * Asks the hub's scene or screen manager whether it lists an object; while no hub exists the
 * answer is false and no manager is asked.
 */
#include "KorvEngineHeld.h"

#include "KorvCoreServices.h"
#include "KorvSceneManager.h"
#include "KorvScreenManager.h"

namespace Korvid::Script {

bool isListedByManager(const Scene* scene)
{
    const CoreServices* hub = CoreServices::existingInstance();
    return hub && hub->getSceneManager()->lists(scene);
}

bool isListedByManager(const Screen* screen)
{
    const CoreServices* hub = CoreServices::existingInstance();
    return hub && hub->getScreenManager()->lists(screen);
}

} // namespace Korvid::Script
