#pragma once

#include "KorvEntity.h"
#include "KorvEvent.h"
#include "KorvParticleEmitter.h"

namespace Korvid {

// The entity side of an emitter, shared by the screen and the scene emitter: the particle
// bodies are children of the entity, particles spawn at its world position and take its
// compound scale, and its per-frame update steps them.
template <typename EntityBase>
class EmitterEntity : public EntityBase, public ParticleEmitter {
public:
    using ParticleEmitter::ParticleEmitter;
    // Detaches the particle bodies before the particles go with them.
    ~EmitterEntity() override
    {
        this->announceEnd();
        forEachBody([this](Entity& body) { this->removeChild(&body); });
    }

    void Update() override { updateEmitter(); }
    // Sends a completion event through the emitter's own dispatcher.
    void dispatchTriggerCompleteEvent() override { this->dispatchEvent(new Event(), EVENT_COMPLETE); }
    void addParticleBody(Entity* particleBody) override
    {
        this->addChild(particleBody);
        if (particleBody)
            particleBody->editorOnly = true;
    }
    Matrix4 getBaseMatrix() override
    {
        this->rebuildTransformMatrix();
        return this->getConcatenatedMatrix();
    }
    Vector3 getParticleCompoundScale() override { return this->getCompoundScale(); }
    ParticleEmitter* getEmitter() { return this; }
};

} // namespace Korvid
