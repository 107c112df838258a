#pragma once

#include "KorvEventDispatcher.h"
#include "KorvFollowed.h"

#include <vector>

namespace Korvid {

class Config;
class Core;
struct CoreMutex;
class FontManager;
class KorvidModule;
class MaterialManager;
class Renderer;
class ResourceManager;
class SceneManager;
class ScreenEntity;
class ScreenManager;
class SoundManager;
class TimerManager;
class TweenManager;

// The process's one service hub, made on first use: it creates and owns the
// engine's managers, keeps the installed modules, holds the core and the renderer,
// runs the per-frame update and drawing in a fixed order, and passes the input
// events of the core's input state on to the screen manager as fresh events.
class CoreServices : public EventDispatcher {
public:
    static CoreServices* getInstance();
    // The hub if one exists; never creates it.
    static CoreServices* existingInstance() { return overrideInstance; }
    static void setInstance(CoreServices* services);
    // A mutex for code that renders from other threads, made by the hub's core on first use;
    // the core owns it, so the hub forgets it when the core changes or the hub ends.
    static CoreMutex* getRenderMutex();

    ~CoreServices() override;

    // Stores the core and subscribes the hub to its input state.
    void setCore(Core* core);
    // Subscribes the hub to the stored core's input state again.
    void setupBasicListeners();
    Core* getCore() const { return core; }
    void setRenderer(Renderer* renderer) { this->renderer = renderer; }
    Renderer* getRenderer() const { return renderer; }

    Config* getConfig() const { return config; }
    MaterialManager* getMaterialManager() const { return materialManager; }
    ScreenManager* getScreenManager() const { return screenManager; }
    SceneManager* getSceneManager() const { return sceneManager; }
    TimerManager* getTimerManager() const { return timerManager; }
    TweenManager* getTweenManager() const { return tweenManager; }
    ResourceManager* getResourceManager() const { return resourceManager; }
    SoundManager* getSoundManager() const { return soundManager; }
    FontManager* getFontManager() const { return fontManager; }

    // Keeps the module (not owned); a shader module also goes to the resource
    // manager, the material manager and the renderer, so install those after setRenderer.
    void installModule(KorvidModule* module);

    // One frame: modules, timers, tweens, materials, then drawing. Asked for from inside a
    // frame (a script's handler), it does nothing.
    void Update(int elapsed);

    // Re-dispatches the mouse, key and touch events of the core's input state.
    void handleEvent(Event* event) override;

    // Draws the 2D screens before the 3D scenes.
    bool drawScreensFirst = false;
    // The screen entity with keyboard focus; kept for the screen entities.
    ScreenEntity* focusedChild = nullptr;

private:
    CoreServices();

    void subscribeToInput();
    void draw();
    void clearStep();
    void projectionStep();
    bool updating = false;

    static CoreServices* overrideInstance;

    void forgetModule(KorvidModule* module);
    std::vector<KorvidModule*> modules;
    std::vector<KorvidModule*> updateModules;
    Followed<&CoreServices::forgetModule> installedModules{this};
    Core* core = nullptr;
    Config* config;
    MaterialManager* materialManager;
    ScreenManager* screenManager;
    SceneManager* sceneManager;
    TimerManager* timerManager;
    TweenManager* tweenManager;
    ResourceManager* resourceManager;
    SoundManager* soundManager;
    FontManager* fontManager;
    Renderer* renderer = nullptr;
    CoreMutex* renderMutex = nullptr;
};

} // namespace Korvid
