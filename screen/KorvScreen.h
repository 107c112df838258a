#pragma once

#include "KorvEventDispatcher.h"

namespace Korvid {

class InputEvent;
class Renderer;

// One layer of 2D content, drawn by the screen manager in the order the screens
// were made. A screen joins the hub's screen manager when it is made and leaves it
// when it is destroyed.
class Screen : public EventDispatcher {
public:
    Screen();
    ~Screen() override;

    // Routes one input event into the screen's content.
    virtual void handleInputEvent(InputEvent* event);
    // Steps the screen; runs at the start of every Render.
    virtual void Update();
    virtual void Render();
    // Draws the screen through its filter material; without one nothing is drawn.
    void drawFilter();

    void setNormalizedCoordinates(bool normalized, double yCoordinateSize = 1.0);
    bool usesNormalizedCoordinates() const { return useNormalizedCoordinates; }
    double getYCoordinateSize() const { return yCoordinateSize; }
    bool hasFilterShader() const { return filterShaderEnabled; }
    void setRenderer(Renderer* renderer) { this->renderer = renderer; }

    bool enabled = true;

protected:
    Renderer* renderer = nullptr;

private:
    bool useNormalizedCoordinates = false;
    double yCoordinateSize = 1.0;
    bool filterShaderEnabled = false;
};

} // namespace Korvid
