/*
 * Builds and tears down the engine's managers, steps one frame and relays input. An input event
 * goes from the core's input state to handleEvent, which dispatches a fresh copy under the same
 * code; the screen manager, subscribed in the constructor, listens for that copy. Update steps
 * modules and managers first and draws last, and only when a renderer is set. The core, the
 * renderer and the modules come from outside, and the hub does not delete them.
 */
#include "KorvCoreServices.h"

#include "KorvConfig.h"
#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvFontManager.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvReentryGuard.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvSceneManager.h"
#include "KorvScreenManager.h"
#include "KorvSoundManager.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"

#include <algorithm>

namespace Korvid {

namespace {

// The input codes the screens receive, in the order the screen manager subscribes to the hub.
constexpr int SCREEN_CODES[] = {EVENT_MOUSEDOWN, EVENT_MOUSEMOVE, EVENT_MOUSEUP, EVENT_MOUSEWHEEL_UP,
    EVENT_MOUSEWHEEL_DOWN, EVENT_KEYDOWN, EVENT_KEYUP, EVENT_TOUCHES_BEGAN, EVENT_TOUCHES_ENDED, EVENT_TOUCHES_MOVED};

// The input codes the hub takes from the core's input state, in subscription order.
constexpr int INPUT_CODES[] = {EVENT_MOUSEDOWN, EVENT_MOUSEMOVE, EVENT_MOUSEUP, EVENT_MOUSEWHEEL_DOWN,
    EVENT_MOUSEWHEEL_UP, EVENT_KEYDOWN, EVENT_KEYUP, EVENT_TOUCHES_BEGAN, EVENT_TOUCHES_ENDED, EVENT_TOUCHES_MOVED};

// Copies only the fields that belong to the kind of event. A key copy has no mouse position, and a
// touch copy takes the list and the time but not the single touch. Moves, buttons and both wheel
// codes take the default branch.
InputEvent* copyForScreens(const InputEvent* source)
{
    switch (source->getEventCode()) {
    case EVENT_KEYDOWN:
    case EVENT_KEYUP:
        return new InputEvent(source->key, source->charCode, source->timestamp);
    case EVENT_TOUCHES_BEGAN:
    case EVENT_TOUCHES_MOVED:
    case EVENT_TOUCHES_ENDED: {
        InputEvent* copy = new InputEvent();
        copy->touches = source->touches;
        copy->timestamp = source->timestamp;
        return copy;
    }
    default: {
        InputEvent* copy = new InputEvent(source->mousePosition, source->timestamp);
        copy->mouseButton = source->mouseButton;
        return copy;
    }
    }
}

} // namespace

CoreServices* CoreServices::overrideInstance = nullptr;

CoreServices* CoreServices::getInstance()
{
    // The pointer is assigned only after the constructor returns, so a manager must not ask for
    // the hub here while it is being constructed: that call would start building a second hub.
    if (!overrideInstance) {
        overrideInstance = new CoreServices();
        overrideInstance->drawScreensFirst = false;
        Logger::log("Creating new core services instance...\n");
    }
    return overrideInstance;
}

void CoreServices::setInstance(CoreServices* services)
{
    // The replaced hub is not deleted, so it stays with whoever holds it. After a null, the next
    // getInstance makes a new hub.
    overrideInstance = services;
    Logger::log("Overriding core instance...\n");
}

CoreMutex* CoreServices::getRenderMutex()
{
    CoreServices* services = getInstance();
    // Without a core the result is null and nothing is remembered, so a later call can still make
    // the mutex.
    if (!services->renderMutex && services->core) {
        Logger::log("Creating render mutex...\n");
        services->renderMutex = services->core->createMutex();
    }
    return services->renderMutex;
}

CoreServices::CoreServices()
{
    resourceManager = new ResourceManager();
    config = new Config();
    materialManager = new MaterialManager();
    screenManager = new ScreenManager();
    for (int code : SCREEN_CODES)
        addEventListener(screenManager, code);
    sceneManager = new SceneManager();
    timerManager = new TimerManager();
    tweenManager = new TweenManager();
    soundManager = new SoundManager();
    fontManager = new FontManager();
}

CoreServices::~CoreServices()
{
    // What waits for the hub's end goes while the managers still live.
    announceEnd();
    // The core is not deleted here, so its input state may outlive the hub and must not keep it as
    // a listener.
    if (core)
        core->getInput()->removeAllHandlersForListener(this);
    // Screens and scenes that scripts let go of go first, while the managers they use (their
    // labels hand their textures back to the material manager) are alive.
    delete screenManager;
    delete sceneManager;
    delete materialManager;
    delete timerManager;
    delete tweenManager;
    delete resourceManager;
    delete soundManager;
    delete fontManager;
    delete config;
    // Cleared last, so existingInstance still finds this hub while its managers are deleted. If
    // setInstance has put another hub in place, that one stays.
    if (overrideInstance == this)
        overrideInstance = nullptr;
}

void CoreServices::setCore(Core* core)
{
    // Compared before the new core is stored; afterwards the two would always match and the old
    // core's mutex would be kept.
    if (core != this->core)
        renderMutex = nullptr;
    this->core = core;
    subscribeToInput();
}

void CoreServices::setupBasicListeners()
{
    subscribeToInput();
}

void CoreServices::subscribeToInput()
{
    // A null core may be set: it is stored, and there is nothing to subscribe to.
    if (!core)
        return;
    for (int code : INPUT_CODES)
        core->getInput()->addEventListener(this, code);
}

void CoreServices::installModule(KorvidModule* module)
{
    installedModules.watch(module);
    modules.push_back(module);
    // Asked once, at installation: a module that starts to require updates later is not added to
    // the list.
    if (module->requiresUpdate())
        updateModules.push_back(module);
    if (module->getType() != TYPE_SHADER)
        return;
    // The cast relies on each module of TYPE_SHADER being a KorvidShaderModule.
    auto* shaderModule = static_cast<KorvidShaderModule*>(module);
    resourceManager->addShaderModule(shaderModule);
    materialManager->addShaderModule(shaderModule);
    renderer->addShaderModule(shaderModule);
}

void CoreServices::forgetModule(KorvidModule* module)
{
    // Removes every occurrence, so a module installed twice leaves no stale pointer in either
    // list.
    modules.erase(std::remove(modules.begin(), modules.end(), module), modules.end());
    updateModules.erase(std::remove(updateModules.begin(), updateModules.end(), module), updateModules.end());
}

void CoreServices::Update(int elapsed)
{
    const ReentryGuard frame(updating, "CoreServices::Update");
    if (!frame.entered())
        return;
    // By position: a module may end while another one updates.
    for (std::size_t i = 0; i < updateModules.size(); ++i)
        updateModules[i]->Update(elapsed);
    timerManager->Update();
    tweenManager->Update();
    materialManager->Update(elapsed);
    if (renderer)
        draw();
}

void CoreServices::draw()
{
    // With screens first, the screen update falls between the virtual scene pass and the main one,
    // so the projection is set again after it. In the other order one projection step serves both
    // scene passes.
    if (drawScreensFirst) {
        clearStep();
        projectionStep();
        sceneManager->UpdateVirtual();
        clearStep();
        screenManager->Update();
        projectionStep();
        sceneManager->Update();
    } else {
        projectionStep();
        sceneManager->UpdateVirtual();
        clearStep();
        sceneManager->Update();
        screenManager->Update();
    }
}

void CoreServices::clearStep()
{
    if (renderer->doClearBuffer)
        renderer->clearScreen();
}

void CoreServices::projectionStep()
{
    renderer->setPerspectiveMode();
}

void CoreServices::handleEvent(Event* event)
{
    InputEvent* source = InputEvent::of(event);
    // setCore does not unsubscribe from a former core, so after a change from core A to core B,
    // events of A's input state still arrive and are dropped by the dispatcher test.
    if (!core || event->getDispatcher() != core->getInput() || !source)
        return;
    dispatchEvent(copyForScreens(source), source->getEventCode());
}

} // namespace Korvid
