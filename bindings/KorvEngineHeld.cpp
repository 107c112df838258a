#include "KorvEngineHeld.h"

#include "KorvConfig.h"
#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvMaterialManager.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvSceneManager.h"
#include "KorvScreenManager.h"
#include "KorvSoundManager.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"
#include "KorvcoreClasses.h"

namespace Korvid::Script {

namespace {

template <class T>
bool holds(const void* word, const T* object)
{
    return object && toWord(object) == word;
}

} // namespace

bool isHeldByEngine(const void* word)
{
    const CoreServices* hub = CoreServices::existingInstance();
    if (!word || !hub)
        return false;
    const Core* core = hub->getCore();
    return holds(word, hub) || holds(word, core) || (core && holds(word, core->getInput()))
        || holds(word, hub->getRenderer()) || holds(word, hub->getConfig()) || holds(word, hub->getMaterialManager())
        || holds(word, hub->getScreenManager()) || holds(word, hub->getSceneManager())
        || holds(word, hub->getTimerManager()) || holds(word, hub->getTweenManager())
        || holds(word, hub->getResourceManager()) || holds(word, hub->getSoundManager())
        || holds(word, hub->getFontManager());
}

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
