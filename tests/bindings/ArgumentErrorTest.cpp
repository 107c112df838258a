// Every entry of the Korvcore module names a wrong argument the same way: "bad argument #N to
// 'Entry' (X expected, got Y)". The required positions are found by probing: a call missing the
// argument at N must name N and its type; a wrong-typed value there must then name both types.
// Earlier positions are filled with harmless values of their types (0, '', false) and the probe
// stops at the first handle, so only entries taking nothing or plain values ever run: the probe
// runs in a child process with a renderer, so what they make stays out of the other tests.

#include "KorvLuaTestState.h"
#include "ScriptRenderingFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <string>

namespace {

const char* const PROBE_EVERY_ENTRY = R"lua(
local harmless = {number = 0, string = '', boolean = false}
local names = {}
for name, entry in pairs(K) do
    if type(entry) == 'function' then names[#names + 1] = name end
end
table.sort(names)

-- Calls the entry by its field name (as scripts do) so the message names it; gives the error or nil.
local function errorOf(name, args, count)
    local call = assert(loadstring('return function(...) K.' .. name .. '(...) end'))()
    local ok, message = pcall(call, unpack(args, 1, count))
    if ok then return nil end
    message = tostring(message)
    local start = string.find(message, 'bad argument', 1, true)
    return start and string.sub(message, start) or message
end

checked, failures, probed = 0, {}, 0
for _, name in ipairs(names) do
    local args = {}
    while true do
        local n = #args + 1
        local missing = errorOf(name, args, n - 1)
        if not missing then break end
        local position, kind = string.match(missing, "^bad argument #(%d+) to '" .. name .. "' %(([^)]-) expected, got no value%)$")
        -- Entries that need nothing more, or whose next check is not a type check, end here.
        if tonumber(position) ~= n then break end
        if n == 1 then probed = probed + 1 end
        local wrong = (kind == 'number' or kind == 'string') and {} or 1
        args[n] = wrong
        local want = string.format("bad argument #%d to '%s' (%s expected, got %s)", n, name, kind, type(wrong))
        local got = errorOf(name, args, n)
        if got ~= want then failures[#failures + 1] = name .. ': ' .. tostring(got) .. ' instead of ' .. want end
        checked = checked + 1
        if harmless[kind] == nil then break end
        args[n] = harmless[kind]
    end
end
)lua";

using ArgumentErrors = KorvTest::ScriptRendering;

// Gives the child's exit code: 0 when every probed position named itself and both types.
int probeEveryEntry(KorvTest::LuaTestState& lua)
{
    const std::string error = lua.run(std::string(PROBE_EVERY_ENTRY)
        + "\nassert(#failures == 0, table.concat(failures, '\\n'))"
          "\nassert(probed > 1000, 'only ' .. probed .. ' entries probed')"
          "\nassert(checked > probed, 'no later position reached')");
    std::fputs(error.c_str(), stderr);
    return error.empty() ? 0 : 1;
}

TEST_F(ArgumentErrors, EveryRequiredArgumentOfEveryEntryNamesItsPositionAndBothTypes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(probeEveryEntry(lua)), testing::ExitedWithCode(0), "");
}

} // namespace
