/*
 * Runs one 2D layer: it forwards children and input to rootEntity, draws the entity tree and can
 * pass the result through a material's shaders. Without a filter, Render draws directly;
 * drawFilter calls the same Render with a colour buffer bound, then drawFilterPasses works from
 * that buffer. setScreenShader prepares the buffer and the bindings those passes need. Updates and
 * listeners may delete the screen, so code that goes on after them checks a Watched first or
 * touches no member.
 */
#include "KorvScreen.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvRenderer.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScreenManager.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "KorvWatched.h"

namespace Korvid {

namespace {

// The window size the colour buffer is made at: the core's, else the renderer's.
void windowSize(Renderer* renderer, int& width, int& height)
{
    if (Core* core = CoreServices::getInstance()->getCore()) {
        width = static_cast<int>(core->getXRes());
        height = static_cast<int>(core->getYRes());
    } else {
        width = renderer->getXRes();
        height = renderer->getYRes();
    }
}

} // namespace

Screen::Screen()
{
    // Registering comes before renderer is passed to the root: the member starts out null, so the
    // root can only get a renderer that was set while addScreen ran.
    CoreServices::getInstance()->getScreenManager()->addScreen(this);
    rootEntity.partOfAnotherObject = true;
    rootEntity.processInputEvents = true;
    rootEntity.setRenderer(renderer);
    rootEntity.setDefaultScreenOptions(false);
}

Screen::~Screen()
{
    // The screen manager lets go of the screen as its end is announced.
    announceEnd();
    // The bindings go before the texture that the first of them was given. originalSceneTexture
    // reads null if the texture has already ended, so it is not destroyed twice.
    localShaderOptions.clear();
    if (originalSceneTexture && renderer)
        renderer->destroyTexture(originalSceneTexture.get());
}

void Screen::leaveHoldersAtEnd()
{
    EventDispatcher::leaveHoldersAtEnd();
    // rootEntity is a member and is destroyed only after the body of ~Screen, so its end is
    // announced here, along with the screen's.
    rootEntity.announceEnd();
}

void Screen::addChild(ScreenEntity* entity)
{
    rootEntity.addChild(entity);
}

void Screen::addEntity(ScreenEntity* entity)
{
    rootEntity.addChild(entity);
}

void Screen::removeChild(ScreenEntity* entity)
{
    rootEntity.removeChild(entity);
}

void Screen::Shutdown() {}

void Screen::Update() {}

void Screen::Render()
{
    // Update and the entities' updates may run scripts that delete the screen.
    const Watched<Screen> alive(this);
    Update();
    if (!alive || !renderer)
        return;
    // The offset goes onto a fresh identity, so it shifts the whole tree and does not add up from
    // frame to frame.
    renderer->loadIdentity();
    renderer->translate2D(offset.x, offset.y);
    rootEntity.doUpdates();
    if (!alive)
        return;
    // The matrices are updated after the entities' own updates, so moves made there show in this
    // same frame.
    rootEntity.updateEntityMatrix();
    rootEntity.transformAndRender();
}

void Screen::setNormalizedCoordinates(bool normalized, double ySize)
{
    useNormalizedCoordinates = normalized;
    yCoordinateSize = ySize;
}

void Screen::setScreenShader(const String& materialName)
{
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    auto* material = static_cast<Material*>(resources->getResource(Resource::RESOURCE_MATERIAL, materialName));
    if (!material || material->getNumShaders() == 0) {
        Logger::log("Screen filter %s has no shaders; the screen keeps its filter\n", materialName.c_str());
        return;
    }
    // Made once and kept through clearScreenShader, so a later filter reuses the buffer at the
    // size taken here.
    if (!originalSceneTexture) {
        int width = 0, height = 0;
        windowSize(renderer, width, height);
        Texture* made = nullptr;
        renderer->createRenderTextures(&made, nullptr, width, height, material->fp16RenderTargets);
        originalSceneTexture = made;
    }
    localShaderOptions.clear();
    for (unsigned int i = 0; i < material->getNumShaders(); ++i) {
        localShaderOptions.emplace_back(material->getShader(i)->createBinding());
        // Only the first shader's binding is handed the drawn scene.
        if (i == 0)
            localShaderOptions.back()->addTexture("screenColorBuffer", originalSceneTexture);
    }
    filterShaderMaterial = material;
    filterShaderEnabled = true;
}

void Screen::clearScreenShader()
{
    if (!filterShaderEnabled)
        return;
    filterShaderEnabled = false;
    filterShaderMaterial = nullptr;
}

std::vector<ShaderBinding*> Screen::getLocalShaderOptions() const
{
    std::vector<ShaderBinding*> bindings;
    for (const auto& binding : localShaderOptions)
        bindings.push_back(binding.get());
    return bindings;
}

void Screen::drawFilter()
{
    if (!filterShaderMaterial)
        return;
    // Held in a local because Render may delete the screen, and the frame buffer must be unbound
    // even then.
    Renderer* target = renderer;
    target->bindFrameBufferTexture(originalSceneTexture);
    const Watched<Screen> alive(this);
    Render();
    target->unbindFramebuffers();
    if (alive)
        drawFilterPasses();
}

void Screen::drawFilterPasses()
{
    Material* material = filterShaderMaterial;
    for (unsigned int i = 0; i < material->getNumShaders() && i < localShaderOptions.size(); ++i) {
        renderer->applyMaterial(material, localShaderOptions[i].get(), i);
        // With three shaders, passes 0 and 1 draw into their own out targets, and pass 2, where i
        // + 1 is 3, draws to the window.
        if (i + 1 == material->getNumShaders()) {
            renderer->loadIdentity();
            renderer->drawScreenQuad(renderer->getXRes(), renderer->getYRes());
        } else {
            ShaderBinding* passBinding = material->getShaderBinding(i);
            for (unsigned int j = 0; j < passBinding->getNumOutTargetBindings(); ++j) {
                RenderTargetBinding* target = passBinding->getOutTargetBinding(j);
                renderer->bindFrameBufferTexture(target->texture);
                renderer->drawScreenQuad(target->width, target->height);
                renderer->unbindFramebuffers();
            }
        }
        renderer->clearShader();
        renderer->loadIdentity();
        renderer->setOrthoMode(0, 0, false);
    }
}

void Screen::handleInputEvent(InputEvent* event)
{
    // Each case makes its call into the root last and reads no member afterwards, since a listener
    // may have deleted the screen by then.
    const Vector2 at = event->mousePosition;
    const Vector2 none(0, 0);
    switch (event->getEventCode()) {
    case EVENT_MOUSEDOWN:
        rootEntity._onMouseDown(at.x, at.y, event->mouseButton, event->timestamp, none);
        break;
    case EVENT_MOUSEUP:
        rootEntity._onMouseUp(at.x, at.y, event->mouseButton, event->timestamp, none);
        break;
    case EVENT_MOUSEMOVE:
        rootEntity._onMouseMove(at.x, at.y, event->timestamp, none);
        break;
    case EVENT_MOUSEWHEEL_UP:
        rootEntity._onMouseWheelUp(at.x, at.y, event->timestamp, none);
        break;
    case EVENT_MOUSEWHEEL_DOWN:
        rootEntity._onMouseWheelDown(at.x, at.y, event->timestamp, none);
        break;
    case EVENT_KEYDOWN:
        rootEntity._onKeyDown(event->key, event->charCode);
        break;
    case EVENT_KEYUP:
        rootEntity._onKeyUp(event->key, event->charCode);
        break;
    case EVENT_TOUCHES_BEGAN:
        if (processTouchEventsAsMouse)
            routeTouches(event);
        break;
    default:
        break;
    }
}

void Screen::routeTouches(const InputEvent* event)
{
    // A listener may delete the screen with its root entity.
    const Watched<EventDispatcher> root(&rootEntity);
    for (const TouchInfo& touch : event->touches) {
        rootEntity._onMouseDown(touch.position.x, touch.position.y, 0, event->timestamp, Vector2(0, 0));
        // If a listener deletes the screen on the second of three touches, the third is not
        // delivered.
        if (!root)
            return;
    }
}

} // namespace Korvid
