#pragma once

namespace Korvid {
class Entity;
}

// Draws `echo` with the base entity drawing while `echoed` is lent to it as its child,
// then gives the entity back: to its parent as that parent's last child, or to no
// parent. An echoed entity that is the echo or one of its ancestors is not lent.
void echo_render(Korvid::Entity* echo, Korvid::Entity* echoed);
