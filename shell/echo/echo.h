#pragma once

namespace Korvid {
class Entity;
class Renderer;
} // namespace Korvid

// Draws `echoed` with the echo's renderer under that renderer's current matrix, the echo's
// own as its children see it, without taking it from its parent. Nothing is drawn for a
// null renderer or entity, for the echo itself or one of its ancestors, or while the echo
// is already drawing (echoes of each other).
void echo_draw(Korvid::Entity* echo, Korvid::Renderer* renderer, Korvid::Entity* echoed);
