#pragma once

#include "KorvBase.h"

namespace Korvid {

class Scene;
class Texture;

// The eye a scene is drawn through, with an optional post-processing filter.
class Camera : public KorvBase {
public:
    explicit Camera(Scene* parentScene) : parentScene(parentScene) {}
    virtual ~Camera() = default;

    Scene* getParentScene() const { return parentScene; }
    bool hasFilterShader() const { return filterShaderEnabled; }
    // Draws the parent scene through the filter passes into the target texture, or
    // to the window when the target is null; without a filter nothing is drawn.
    void drawFilter(Texture* targetTexture, double targetWidth, double targetHeight, Texture* targetColorTexture,
                    Texture* targetZTexture);

private:
    Scene* parentScene;
    bool filterShaderEnabled = false;
};

} // namespace Korvid
