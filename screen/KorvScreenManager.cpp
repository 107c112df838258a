#include "KorvScreenManager.h"

#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvListWalks.h"
#include "KorvRenderer.h"
#include "KorvScreen.h"
#include "KorvWatched.h"

#include <algorithm>

namespace Korvid {

namespace {

void setProjectionFor(Renderer* renderer, const Screen* screen)
{
    const double xRes = renderer->getXRes();
    const double yRes = renderer->getYRes();
    if (screen->usesNormalizedCoordinates()) {
        const double ySize = screen->getYCoordinateSize();
        renderer->setOrthoMode(ySize * (xRes / yRes), ySize, true);
    } else {
        renderer->setOrthoMode(xRes, yRes, false);
    }
}

} // namespace

ScreenManager::~ScreenManager()
{
    announceEnd();
    // A deleted screen leaves the list through its watch, with any others that went with it.
    eachLastFirst(screens, [](Screen* screen) {
        if (screen->deletedWithHolder)
            delete screen;
        return true;
    });
    screenWatches.clear();
    screens.clear();
}

void ScreenManager::addScreen(Screen* screen)
{
    screen->setRenderer(CoreServices::getInstance()->getRenderer());
    screenWatches.watch(screen);
    screens.push_back(screen);
}

void ScreenManager::removeScreen(Screen* screen)
{
    forgetScreen(screen);
    screenWatches.unwatch(screen);
}

void ScreenManager::forgetScreen(Screen* screen)
{
    screens.erase(std::remove(screens.begin(), screens.end(), screen), screens.end());
}

bool ScreenManager::lists(const Screen* screen) const
{
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

void ScreenManager::handleEvent(Event* event)
{
    auto* inputEvent = InputEvent::of(event);
    if (!inputEvent)
        return;
    // A listener may delete screens, or this manager. A screen made meanwhile (a click that
    // makes the next room) hears the next event, not this one.
    const Watched<ScreenManager> alive(this);
    eachInOrder(screens, Appended::Waiting, [&alive, inputEvent](Screen* screen) {
        screen->handleInputEvent(inputEvent);
        return bool(alive);
    });
}

void ScreenManager::Update()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    // A screen's drawing may run scripts that delete screens, or this manager.
    const Watched<ScreenManager> alive(this);
    eachInOrder(screens, Appended::Visited, [&alive, renderer](Screen* screen) {
        if (!screen->enabled)
            return true;
        setProjectionFor(renderer, screen);
        if (screen->hasFilterShader())
            screen->drawFilter();
        else
            screen->Render();
        return bool(alive);
    });
}

} // namespace Korvid
