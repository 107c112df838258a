/*
 * Draws the watched entity once the base class has moved to the children's origin.
 */
#include "screenecho.h"

#include "echo.h"

ScreenEcho::ScreenEcho(Korvid::Entity* entity)
    : entity(entity)
{
    bBox = Korvid::Vector3(1, 1, 1);
}

void ScreenEcho::adjustMatrixForChildren()
{
    Korvid::ScreenEntity::adjustMatrixForChildren();
    echo_draw(this, renderer, entity);
}
