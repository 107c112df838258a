/*
 * Lua chunks that use the finalizers of proxy objects to make an error or a callback strike at a
 * chosen point of garbage collection.
 */
#include "RaisingFinalizer.h"

namespace KorvTest {

// Newest first, the marking finalizer runs in the loop and the "behind" one ends the pcall'd step,
// so the harmless and the raising ones stay pending. The raising one restores the step multiplier
// before its error leaves it.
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

// `armed` is cleared before strike(), so collections inside it cannot strike again. calm() clears
// it before collecting, so a pending finalizer returns without arming another.
const char* const strikingFinalizer = R"lua(
function runsInside(target)
	for level = 2, 1000 do
		local info = debug.getinfo(level, 'f')
		if not info then return false end
		if info.func == target then return true end
	end
	return false
end
function strikeWhen(ready, strike)
	local finalizer
	local function arm()
		getmetatable(newproxy(true)).__gc = finalizer
	end
	finalizer = function()
		if not armed then return end
		if not ready() then return arm() end
		armed = false
		strike()
	end
	collectgarbage('setpause', 0)
	collectgarbage('setstepmul', 0)
	-- The pause counts from the end of a cycle.
	collectgarbage('collect')
	armed = true
	arm()
end
function calm()
	armed = false
	collectgarbage('setpause', 200)
	collectgarbage('setstepmul', 200)
	collectgarbage()
end
)lua";

} // namespace KorvTest
