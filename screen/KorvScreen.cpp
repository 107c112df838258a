#include "KorvScreen.h"

#include "KorvCoreServices.h"
#include "KorvScreenManager.h"

namespace Korvid {

Screen::Screen()
{
    CoreServices::getInstance()->getScreenManager()->addScreen(this);
}

Screen::~Screen()
{
    CoreServices::getInstance()->getScreenManager()->removeScreen(this);
}

void Screen::handleInputEvent(InputEvent*)
{
}

void Screen::Update()
{
}

void Screen::Render()
{
    Update();
}

void Screen::drawFilter()
{
}

void Screen::setNormalizedCoordinates(bool normalized, double yCoordinateSize)
{
    useNormalizedCoordinates = normalized;
    this->yCoordinateSize = yCoordinateSize;
}

} // namespace Korvid
