#include "KorvidLUA.h"

#include "KorvColor.h"
#include "KorvEventHandler.h"
#include "KorvLuaEventHandler.h"
#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvRectangle.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvString.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <iterator>

namespace Korvid::Korvcore {

namespace {

using Script::destroy;
using Script::HandleTable;
using Script::scriptClass;

template <class Class>
constexpr HandleTable collected()
{
    return HandleTable{&scriptClass<Class>, destroy<Class>};
}

const luaL_Reg* const rowGroups[] = {
    colorRows, eventHandlerRows, matrix4Rows, quaternionRows, rectangleRows, stringRows, vectorRows,
};

const HandleTable handleTables[] = {
    collected<Color>(),
    collected<EventHandler>(),
    collected<Matrix4>(),
    collected<Quaternion>(),
    collected<Rectangle>(),
    collected<String>(),
    collected<Vector2>(),
    collected<Vector3>(),
};

} // namespace

} // namespace Korvid::Korvcore

extern "C" int luaopen_Korvid(lua_State* L)
{
    using namespace Korvid::Korvcore;
    Korvid::LuaEventHandler::rememberMainState(L);
    return Korvid::Script::openScriptModule(
        L, {"Korvcore", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
