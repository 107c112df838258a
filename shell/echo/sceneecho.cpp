/*
 * Draws the watched entity right after the base class has set the children's matrix.
 */
#include "sceneecho.h"

#include "echo.h"

SceneEcho::SceneEcho(Korvid::Entity* entity)
    : entity(entity)
{
    bBox = Korvid::Vector3(1, 1, 1);
}

void SceneEcho::adjustMatrixForChildren()
{
    Korvid::SceneEntity::adjustMatrixForChildren();
    echo_draw(this, renderer, entity);
}
