#include "KorvScreenManager.h"

#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvRenderer.h"
#include "KorvScreen.h"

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
    std::vector<Screen*> doomed;
    for (Screen* screen : screens) {
        if (screen->deletedWithHolder && std::find(doomed.begin(), doomed.end(), screen) == doomed.end())
            doomed.push_back(screen);
    }
    screens.clear();
    for (Screen* screen : doomed)
        delete screen;
}

void ScreenManager::addScreen(Screen* screen)
{
    screen->setRenderer(CoreServices::getInstance()->getRenderer());
    screens.push_back(screen);
}

void ScreenManager::removeScreen(Screen* screen)
{
    screens.erase(std::remove(screens.begin(), screens.end(), screen), screens.end());
}

bool ScreenManager::lists(const Screen* screen) const
{
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

void ScreenManager::handleEvent(Event* event)
{
    auto* inputEvent = dynamic_cast<InputEvent*>(event);
    if (!inputEvent)
        return;
    for (size_t i = 0; i < screens.size(); ++i)
        screens[i]->handleInputEvent(inputEvent);
}

void ScreenManager::Update()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    for (size_t i = 0; i < screens.size(); ++i) {
        Screen* screen = screens[i];
        if (!screen->enabled)
            continue;
        setProjectionFor(renderer, screen);
        if (screen->hasFilterShader())
            screen->drawFilter();
        else
            screen->Render();
    }
}

} // namespace Korvid
