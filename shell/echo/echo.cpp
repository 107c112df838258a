/*
 * Draws an entity through the echo's renderer, with a stack of the echoes at work to stop loops.
 */
#include "echo.h"

#include "KorvEntity.h"

#include <algorithm>
#include <vector>

namespace {

// The echoes drawing their entity right now, innermost last.
std::vector<const Korvid::Entity*> drawingEchoes;

} // namespace

void echo_draw(Korvid::Entity* echo, Korvid::Renderer* renderer, Korvid::Entity* echoed)
{
    if (!renderer || !echoed || echo->isSelfOrAncestor(echoed))
        return;
    // With A echoing B and B echoing A, the second entry for A ends here.
    if (std::find(drawingEchoes.begin(), drawingEchoes.end(), echo) != drawingEchoes.end())
        return;
    echoed->setRenderer(renderer);
    drawingEchoes.push_back(echo);
    echoed->transformAndRender();
    drawingEchoes.pop_back();
}
