-- Small helpers for room scripts.

-- Prints every argument, separated by spaces, on the console and in the log.
function say(...)
	local parts = {}
	for i = 1, select("#", ...) do
		parts[#parts + 1] = tostring((select(i, ...)))
	end
	debugPrint(table.concat(parts, " "))
end

-- The value clamped to [low, high].
function clamp(value, low, high)
	if value < low then
		return low
	end
	if value > high then
		return high
	end
	return value
end

-- Linear blend from a to b by t in [0, 1].
function lerp(a, b, t)
	return a + (b - a) * t
end
