#pragma once

#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvScreen.h"
#include "KorvScriptBinder.h"

#include <type_traits>

// The holders that list objects, which the collector hands those objects to.
namespace Korvid::Script {

// Whether the hub's scene or screen manager lists the scene or screen. Never creates the hub.
bool isListedByManager(const Scene* scene);
bool isListedByManager(const Screen* screen);

// Clears the handle's word; through the handle that owns it, also marks its object
// deletedWithHolder where its class has that mark: the holder that lists it (a parent entity, a
// scene, the screen manager) deletes it when that holder is deleted. The scene manager deletes
// every scene it lists at its end anyway.
template <class Class>
void handToHolder(ScriptHandle* handle)
{
    const bool owned = handle->owned;
    void* word = takeWord(handle);
    if constexpr (std::is_base_of_v<Entity, Class> || std::is_base_of_v<Screen, Class>) {
        if (word && owned)
            fromWord<Class>(word)->deletedWithHolder = true;
    }
}

// Whether the object in `word` lives inside another one (a screen's root entity), which alone
// ends it: a handle only lets go of it.
template <class Class>
bool isPartOfAnotherObject(const void* word)
{
    if constexpr (std::is_base_of_v<Entity, Class>)
        return fromWord<Class>(const_cast<void*>(word))->isPartOfAnotherObject();
    else
        return false;
}

// Whether a holder lists the object in `word`: a parent entity, or for a scene entity a scene;
// the screen or scene manager for a screen or scene.
template <class Class>
bool isListedByHolder(const void* word)
{
    const Class* object = fromWord<Class>(const_cast<void*>(word));
    if constexpr (std::is_base_of_v<Screen, Class> || std::is_base_of_v<Scene, Class>) {
        return isListedByManager(object);
    } else if constexpr (std::is_base_of_v<Entity, Class>) {
        if constexpr (std::is_base_of_v<SceneEntity, Class>) {
            if (object->isListedByScene())
                return true;
        }
        return object->getParentEntity() != nullptr;
    } else {
        return false;
    }
}

} // namespace Korvid::Script
