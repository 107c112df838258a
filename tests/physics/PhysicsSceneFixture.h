#pragma once

#include "KorvCollisionScene.h"
#include "KorvEventHandler.h"
#include "KorvPhysicsSceneEvent.h"
#include "KorvSceneEntity.h"
#include "KorvTestCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace KorvTest {

// Scene entities that a test makes and owns; they outlive the scenes declared after them.
class SceneEntities {
public:
    // An entity with the bounding box size at the position.
    Korvid::SceneEntity* make(Korvid::Vector3 size, Korvid::Vector3 position)
    {
        owned.push_back(std::make_unique<Korvid::SceneEntity>());
        Korvid::SceneEntity* entity = owned.back().get();
        entity->bBox = size;
        entity->setPosition(position);
        return entity;
    }

    std::vector<std::unique_ptr<Korvid::SceneEntity>> owned;
};

// Frames whose length the test sets: the core's clock moves on, the core takes its frame
// time, then the scene updates.
class SceneFrames {
public:
    // 17 ms frames hold exactly one 1/60 s sub-step each when one is allowed.
    void run(Korvid::CollisionScene& scene, int frames = 1, uint32_t milliseconds = 17)
    {
        for (int i = 0; i < frames; ++i) {
            core.clock += milliseconds;
            core.updateCore();
            scene.Update();
        }
    }

    TestCore core;
};

// Notes every contact event of a physics scene.
class ContactLog : public Korvid::EventHandler {
public:
    struct Contact {
        int code;
        Korvid::PhysicsSceneEntity* a;
        Korvid::PhysicsSceneEntity* b;
        double impulse;
        Korvid::Vector3 normalOnB;
    };

    void handleEvent(Korvid::Event* event) override
    {
        auto* contact = static_cast<Korvid::PhysicsSceneEvent*>(event);
        contacts.push_back({event->getEventCode(), contact->entityA, contact->entityB, contact->appliedImpulse,
            contact->worldNormalOnB});
    }

    std::vector<Contact> contacts;
};

} // namespace KorvTest
