/*
 * Makes an entity the echo's child for one draw and then puts it back.
 */
#include "echo.h"

#include "KorvEntity.h"

void echo_render(Korvid::Entity* echo, Korvid::Entity* echoed)
{
    if (!echoed || echo->isSelfOrAncestor(echoed)) {
        echo->Korvid::Entity::transformAndRender();
        return;
    }
    Korvid::Entity* parent = echoed->getParentEntity();
    if (parent)
        parent->removeChild(echoed);
    echo->addChild(echoed);
    // The qualified call skips any override in the echo's class, so such an override may call this
    // function without recursing.
    echo->Korvid::Entity::transformAndRender();
    echo->removeChild(echoed);
    if (parent)
        parent->addChild(echoed);
    else
        echoed->setParentEntity(nullptr);
}
