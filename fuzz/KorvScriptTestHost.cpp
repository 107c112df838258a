#include "KorvScriptTestHost.h"

#include "KorvLuaEventHandler.h"
#include "KorvScriptModuleList.h"

#include <cstddef>

namespace KorvFuzz {

namespace {

// Once a program's drawing made this many renderer calls, its later frames do nothing: what it
// made is drawn and stepped, and more frames would only be slow (a scene may list one emitter
// of a thousand particles a hundred times, as scenes may).
constexpr std::size_t RENDERER_CALL_BUDGET = std::size_t(1) << 21;

} // namespace

TestHost::TestHost()
    : installed(&renderer)
    , L(luaL_newstate())
{
    // Nothing reads the calls drawn, and a frame may draw millions.
    renderer.recordsCalls = false;
    luaL_openlibs(L);
    Korvid::Script::openScriptModules(L, Korvid::Script::ModuleSet::All);
}

TestHost::~TestHost()
{
    Korvid::LuaEventHandler::closeInterpreter(L);
}

void TestHost::frame(uint32_t milliseconds)
{
    if (renderer.callsMade > RENDERER_CALL_BUDGET)
        return;
    core.clock += milliseconds;
    core.updateCore();
}

} // namespace KorvFuzz
