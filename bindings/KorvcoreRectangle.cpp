/*
 * Lets Lua scripts create, read, change and delete a Rectangle, using only the binder templates.
 */
#include "KorvRectangle.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// The constructor takes no arguments, so a script fills the rectangle afterwards, either field by
// field or with one call of setRect.
const luaL_Reg rectangleRows[] = {
    {"Rectangle", construct<Rectangle>},
    {"Rectangle_get_x", get<&Rectangle::x>},
    {"Rectangle_set_x", set<&Rectangle::x>},
    {"Rectangle_get_y", get<&Rectangle::y>},
    {"Rectangle_set_y", set<&Rectangle::y>},
    {"Rectangle_get_w", get<&Rectangle::w>},
    {"Rectangle_set_w", set<&Rectangle::w>},
    {"Rectangle_get_h", get<&Rectangle::h>},
    {"Rectangle_set_h", set<&Rectangle::h>},
    {"Rectangle_setRect", method<&Rectangle::setRect>},
    {"delete_Rectangle", destroy<Rectangle>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
