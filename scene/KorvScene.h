#pragma once

#include "KorvEventDispatcher.h"

namespace Korvid {

class Camera;

// One 3D layer drawn through its active camera. A scene that is not virtual joins
// the hub's scene manager when it is made; a virtual scene is drawn only through
// scene render textures. Every scene leaves the manager when it is destroyed.
class Scene : public EventDispatcher {
public:
    Scene();
    explicit Scene(bool virtualScene);
    ~Scene() override;

    // Steps the scene once per frame before it is drawn.
    virtual void Update();
    // Draws the scene through the camera, or through the active camera when it is null.
    virtual void Render(Camera* camera);

    Camera* getDefaultCamera() const { return defaultCamera; }
    Camera* getActiveCamera() const { return activeCamera; }
    void setActiveCamera(Camera* camera) { activeCamera = camera; }
    bool isVirtual() const { return virtualScene; }
    void setVirtual(bool virtualScene) { this->virtualScene = virtualScene; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool enabled) { this->enabled = enabled; }

    bool enabled = true;
    bool ownsCamera = true;

private:
    bool virtualScene;
    Camera* defaultCamera;
    Camera* activeCamera;
};

} // namespace Korvid
