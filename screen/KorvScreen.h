#pragma once

#include "KorvEventDispatcher.h"
#include "KorvScreenEntity.h"
#include "KorvString.h"
#include "KorvVector2.h"
#include "KorvWatched.h"

#include <memory>
#include <vector>

namespace Korvid {

class InputEvent;
class Material;
class Renderer;
class ShaderBinding;
class Texture;

// One layer of 2D content: a root screen entity that owns its place in the layer, a 2D
// projection (window pixels from the top left, or normalised coordinates centred on the
// window), a whole-screen offset and an optional full-screen filter. A screen joins the
// hub's screen manager when it is made and leaves it when it is destroyed.
class Screen : public EventDispatcher {
public:
    Screen();
    // Deletes the filter bindings and the colour buffer; the entities go with the root
    // only while its ownsChildren is set.
    ~Screen() override;

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Adds the entity as the last child of the root entity.
    void addChild(ScreenEntity* entity);
    void addEntity(ScreenEntity* entity);
    // Takes the entity out of the root entity's children; it is not deleted.
    virtual void removeChild(ScreenEntity* entity);
    // Nothing for a plain screen.
    virtual void Shutdown();
    // Steps the screen; runs at the start of every Render. Nothing for a plain screen.
    virtual void Update();
    // Updates the entity tree, brings its matrices up to date and draws it.
    virtual void Render();

    void setScreenOffset(double x, double y) { offset.set(x, y); }
    Vector2 getScreenOffset() const { return offset; }
    void setNormalizedCoordinates(bool normalized, double yCoordinateSize = 1.0);
    bool usesNormalizedCoordinates() const { return useNormalizedCoordinates; }
    double getYCoordinateSize() const { return yCoordinateSize; }
    void setRenderer(Renderer* renderer) { this->renderer = renderer; }

    // Installs the named material as the screen's filter. A name that finds no material
    // with shaders is logged and keeps the filter already installed.
    void setScreenShader(const String& materialName);
    // Switches the filter off; the colour buffer stays for a later filter.
    void clearScreenShader();
    // Draws the screen into its colour buffer, then through every pass of the filter.
    void drawFilter();
    Material* getScreenShaderMaterial() const { return filterShaderMaterial; }
    // One binding per shader of the filter material, in shader order.
    std::vector<ShaderBinding*> getLocalShaderOptions() const;
    // False once the filter's material ended.
    bool hasFilterShader() const { return filterShaderEnabled && filterShaderMaterial; }

    // Routes one input event into the root entity: mouse events by hit testing, key
    // events to every entity, touches as presses while processTouchEventsAsMouse is set.
    // A listener may delete what it was told of, up to the screen: routing stops there.
    virtual void handleInputEvent(InputEvent* event);

    bool enabled = true;
    bool processTouchEventsAsMouse = false;
    // Set when the script that made the screen lets go of it: the screen manager that lists it
    // deletes it when the manager ends.
    bool deletedWithHolder = false;
    ScreenEntity rootEntity;

protected:
    // The entities the root entity deletes end with the screen (see Entity).
    void leaveHoldersAtEnd() override;

    Renderer* renderer = nullptr;

private:
    // Draws the colour buffer through the material's passes, the last one to the window.
    void drawFilterPasses();
    // Each touch as a press, until a listener deletes the screen.
    void routeTouches(const InputEvent* event);

    Vector2 offset;
    bool useNormalizedCoordinates = false;
    double yCoordinateSize = 1.0;
    Watched<Material> filterShaderMaterial;
    // Owned; watched, as a script that reaches it may destroy it through the renderer.
    Watched<Texture> originalSceneTexture;
    std::vector<std::unique_ptr<ShaderBinding>> localShaderOptions;
    bool filterShaderEnabled = false;
};

} // namespace Korvid
