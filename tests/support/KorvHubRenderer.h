#pragma once

#include "KorvCoreServices.h"

namespace KorvTest {

// Makes a renderer the hub's for its own lifetime, then puts the previous one back.
class HubRenderer {
public:
    explicit HubRenderer(Korvid::Renderer* renderer)
        : previous(services()->getRenderer())
    {
        services()->setRenderer(renderer);
    }
    ~HubRenderer() { services()->setRenderer(previous); }
    HubRenderer(const HubRenderer&) = delete;
    HubRenderer& operator=(const HubRenderer&) = delete;

private:
    static Korvid::CoreServices* services() { return Korvid::CoreServices::getInstance(); }

    Korvid::Renderer* previous;
};

} // namespace KorvTest
