#include "RaisingFinalizer.h"

namespace KorvTest {

const char* const armingRaisingFinalizer = R"lua(
function armRaisingFinalizer()
	collectgarbage('collect')
	collectgarbage('setstepmul', 10)
	local marked = false
	local function finalized(action)
		local proxy = newproxy(true)
		getmetatable(proxy).__gc = action
	end
	finalized(function()
		collectgarbage('setstepmul', 200)
		error('a finalizer raised', 0)
	end)
	finalized(function() end)
	finalized(function() error('the collector is behind', 0) end)
	finalized(function() marked = true end)
	-- Finalizers run newest first, one a step: the newest marks the finalizing phase.
	repeat collectgarbage('step', 0) until marked
	-- A step of 2 kB that the next finalizer ends leaves the collector 2 kB behind.
	pcall(collectgarbage, 'step', 2)
	collectgarbage('restart')
end
)lua";

} // namespace KorvTest
