#pragma once

// Lua sources shared by the tests of saved tables.
namespace KorvTest {

// Defines `differs(a, b)`: nil when the two values are equal all the way down (numbers to the
// bit: -0 is not +0, NaN equals NaN), else where and how they first differ.
inline const char* const kDeepCompare = R"lua(
local function show(v)
	if type(v) == 'number' then
		if v == 0 then return 1 / v < 0 and '-0' or '0' end
		return string.format('%.17g', v)
	end
	if type(v) == 'string' then return string.format('%q', v) end
	return tostring(v)
end
local function sameNumber(a, b)
	if a ~= a then return b ~= b end
	if a == 0 and b == 0 then return 1 / a == 1 / b end
	return a == b
end
function differs(a, b)
	if type(a) ~= type(b) then return ': ' .. type(a) .. ' ' .. show(a) .. ' became ' .. type(b) .. ' ' .. show(b) end
	if type(a) == 'number' then
		if sameNumber(a, b) then return nil end
		return ': ' .. show(a) .. ' became ' .. show(b)
	end
	if type(a) ~= 'table' then
		if a == b then return nil end
		return ': ' .. show(a) .. ' became ' .. show(b)
	end
	-- The path is written only on the way back from a difference: making a text for every key
	-- would make the interpreter walk chains as long as the table's names share.
	for k, v in pairs(a) do
		local d = differs(v, rawget(b, k))
		if d then return '[' .. show(k) .. ']' .. d end
	end
	for k, v in pairs(b) do
		if rawget(a, k) == nil then return '[' .. show(k) .. ']: nothing became ' .. show(v) end
	end
	return nil
end
)lua";

// Defines `tricky()`: a new table of the values and keys that a saved table must give back.
// The zeros are made as the chunk runs: a function keeps one constant for 0 and -0.
inline const char* const kTrickyTable = R"lua(
function tricky()
	local zero, negativeZero = tonumber('0'), -tonumber('0')
	return {
		numbers = {1234567, 3.14159265358979, 3000000000, 1e300, zero, negativeZero, 1 / 0, -1 / 0, 0 / 0, 2 ^ 53 + 2,
			2 ^ 63, 5e-324, 0.1, -2 ^ 31, 2 ^ 31, 1e-7, 123456789012, -1e-300},
		strings = {'007', '123', 'true', 'false', 'inf', 'nan', '1e5', '-0', '0x10', ' 42', '12abc', '3.5kg',
			'a\0b', '  padded  ', ' ', '', '&#x41;', '&#65;', '&amp;', '<tag attr="v">', '\255\254',
			'caf\195\169', 'tab\tnew\nline\r', '\t', '\r\n', '\239\187\191bom', 'a  b', '%41', '_20', 'korvstring:x',
			'korvbytes:%41', string.rep('x', 5000)},
		[''] = 'empty key', ['my key'] = 1, ['1abc'] = 2, ['a<b'] = 3, ['nil'] = 4, ['a:b'] = 5,
		['korvstring:x'] = 6, ['korvkey:x'] = 7, ['caf\195\169'] = 8, ['a\0b'] = 9, ['42'] = 'string',
		[42] = 'number', [-1] = 'negative', [0.5] = 'half', [1e300] = 'huge', [2 ^ 53] = 'past exact',
		[1 / 0] = 'infinite', [-1 / 0] = 'minus infinite', [zero] = 'zero',
		mixed = {10, 20, 30, x = 1, y = 'two'},
		holes = {1, nil, 3, [10] = 10, [-5] = 'before'},
		list = {'  padded  ', '007', true, false, zero, negativeZero, '', {}, {1}},
		nested = {{{}}, {a = {b = {c = {'deep'}}}}},
		flags = {on = true, off = false},
		empty = {},
	}
end
)lua";

// Defines `history(steps, fields)`: an undo history kept as a linked list, each step a table of
// `fields` numbers, strings and booleans, a short list and the step before it under `previous`.
inline const char* const kHistory = R"lua(
function history(steps, fields)
	local step = nil
	for s = 1, steps do
		local entry = {previous = step, selection = {s, s + 1, s + 2}}
		for f = 1, fields do
			local kind = f % 3
			entry['field' .. f] = kind == 0 and s * f + 0.5 or kind == 1 and ('value ' .. s .. '/' .. f) or (s + f) % 2 == 0
		end
		step = entry
	end
	return step
end
)lua";

// Defines `chain(levels)`: tables nested `levels` deep, each holding the next under `next` and its
// level under `at`, the innermost empty.
inline const char* const kChain = R"lua(
function chain(levels)
	local link = {}
	for level = levels - 1, 1, -1 do link = {next = link, at = level} end
	return link
end
)lua";

// Defines `shapes`: names of one shape as games make them, whose hash Lua reads in one or two
// bytes of their counters, a digit that barely changes among them, so that many share each of the
// interpreter's chains; the interpreter makes the first four in a fraction of a second and the
// 100,000 names of the last two, ten chains of 10,000, in a few seconds, and reads each back as
// quickly. Each is {name, count, format, keyed}:
// the names `format` makes of the counters from 1 to `count`, as keys whose values are their counters or as a list.
// `make(shape)` makes the table, and `holds(t, shape)` tells whether t is it, without making any of the names again.
inline const char* const kShapesGamesMake = R"lua(
shapes = {
	{name = '6,000 keys of 131 bytes whose hash reads one digit of their counter, always 0', count = 6000,
		keyed = true, format = 'saves/slot_1/story/chapter_2/dialogue/the_old_lighthouse_keeper/said_line_%06d/'
			.. 'spoken_by_the_keeper_as_the_storm_rolls_in_now.txt'},
	{name = 'a list of 8,000 lines of 131 bytes whose hash reads one digit of their counter, always 0',
		count = 8000, keyed = false, format = '[day 1 at the harbour] the caravan from the eastern hills arrived, '
			.. 'entry #%06d of the merchant guild ledger, every crate counted.'},
	{name = '30,000 keys of asset paths of 81 bytes', count = 30000, keyed = true,
		format = 'media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png'},
	{name = '30,000 quest keys of 78 bytes with a five-digit counter', count = 30000, keyed = true,
		format = 'quests/main_story/act_three/the_siege_of_the_northern_keep/obj_%05d/state.dat'},
	{name = 'a list of 100,000 lines of 131 bytes whose hash reads one digit of their counter',
		count = 100000, keyed = false, format = '[day 1 at the harbour] the caravan from the eastern hills arrived, '
			.. 'entry #%06d of the merchant guild ledger, every crate counted.'},
	{name = '100,000 keys of asset paths of 81 bytes whose hash reads two digits of their counter',
		count = 100000, keyed = true,
		format = 'media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png'},
}
function make(shape)
	local t = {}
	for i = 1, shape.count do
		local name = string.format(shape.format, i)
		if shape.keyed then t[name] = i else t[i] = name end
	end
	return t
end
-- The format's pattern: its text, and its counter ('%06d') captured.
local function patternOf(format)
	local text = format:gsub('%p', '%%%0')
	return '^' .. text:gsub('%%%%0(%d)d', function(digits) return '(' .. string.rep('%d', digits) .. ')' end) .. '$'
end
function holds(t, shape)
	local pattern, count = patternOf(shape.format), 0
	for k, v in pairs(t) do
		local name, counter = v, k
		if shape.keyed then name, counter = k, v end
		if type(name) ~= 'string' or type(counter) ~= 'number' or counter < 1 or counter > shape.count
			or tonumber(name:match(pattern)) ~= counter then
			return false
		end
		count = count + 1
	end
	return count == shape.count
end
)lua";

} // namespace KorvTest
