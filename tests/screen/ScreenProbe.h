#pragma once

#include "KorvStateRenderer.h"

#include <functional>
#include <string>

namespace KorvTest {

// An entity of the given kind that notes its Update and Render in the state renderer's
// log: "update name" and "draw name at x y mode m", m being the render mode it was drawn
// with. Optional actions run after each note.
template <typename Base>
class Probe : public Base {
public:
    Probe(StateRenderer& log, std::string name)
        : log(log)
        , name(std::move(name))
    {
    }

    void Update() override
    {
        log.note("update " + name);
        if (onUpdate)
            onUpdate();
    }
    void Render() override
    {
        log.note("draw " + name + " at " + log.translation() + " mode " + std::to_string(log.getRenderMode()));
        drawnWith = log.state;
        if (onRender)
            onRender();
    }

    StateRenderer& log;
    std::string name;
    StateRenderer::DrawState drawnWith;
    std::function<void()> onUpdate;
    std::function<void()> onRender;
};

} // namespace KorvTest
