/*
 * Holds the Lua chunks that discover the script entries' argument kinds and then make and run a
 * random program from them. They share one interpreter's globals, so the prelude and the kinds
 * chunk must run before the probe or the generator. The probe's table reaches the generator as
 * `SIGNATURES`, where it decides what each parameter is given. The generator turns `pick` results
 * into statement texts, says each one and runs it at once, so later choices depend on the objects
 * now in `o`. It ends after 300 moves, or earlier when `pick` raises because the choices are used
 * up.
 */
#include "KorvScriptGenerator.h"

namespace KorvFuzz {

// What later statements call must be global here, since each is loaded as a chunk of its own and
// sees no locals. `keep` takes `pcall` results and appends handles to `o`, also those inside plain
// tables. The count is kept in `o.n` because dropped objects leave nil holes, where `#o` is
// unreliable; an index therefore keeps its meaning. Past 160 objects, results are ignored and
// `o.n` stays, which the generator reads as nothing made. `settled` raises any error but the
// finalizer's again at level 0, leaving its text unchanged, and that stops the whole program.
const char* const SCRIPT_PRELUDE = R"lua(
o = {n = 0}
local MAX_OBJECTS = 160

local function add(value)
    if type(value) == 'table' and not classOf(value) then
        for _, element in ipairs(value) do add(element) end
    elseif classOf(value) and o.n < MAX_OBJECTS then
        o.n = o.n + 1
        o[o.n] = value
    end
end

function keep(ok, ...)
    if not ok then return end
    for i = 1, select('#', ...) do add((select(i, ...))) end
end

function del(value)
    local class = classOf(value)
    for _, module in ipairs(MODULES) do
        local delete = class and _G[module]['delete_' .. class]
        if delete then return delete(value) end
    end
    error('no delete entry for ' .. tostring(value))
end

-- Whether the handler (its script object) may register once more: a handler that registers
-- itself in each of its deliveries doubles its entries with every event, which no game would
-- survive for long; a hundred times are enough to nest deliveries to their limit.
local REGISTRATIONS_PER_HANDLER = 100
function registersAgain(handler)
    handler.registered = (handler.registered or 0) + 1
    return handler.registered <= REGISTRATIONS_PER_HANDLER
end

-- armRaisingFinalizer() leaves a finalizer pending that raises RAISED_BY_FINALIZER and has the
-- next allocation that may collect (in an entry, a delivery, the engine's report of a failure,
-- anywhere) run a whole collection, which runs it; finalizerPending says whether it is still
-- pending.
RAISED_BY_FINALIZER = 'script fuzz: a finalizer raised'
finalizerPending = false
function armRaisingFinalizer()
    collectgarbage('collect')
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = function()
        finalizerPending = false
        collectgarbage('setpause', 200)
        collectgarbage('setstepmul', 200)
        error(RAISED_BY_FINALIZER, 0)
    end
    finalizerPending = true
    collectgarbage('setpause', 0)
    collectgarbage('setstepmul', 0)
    collectgarbage('collect')
end

-- Runs one statement of the program: the finalizer's error is the only one it may raise, and a
-- finalizer still pending after it raises and is caught here, not in the generator's own work.
function settled(statement)
    local ok, message = pcall(statement)
    if finalizerPending then pcall(collectgarbage, 'collect') end
    if not ok and not string.find(tostring(message), RAISED_BY_FINALIZER, 1, true) then error(message, 0) end
end

function __handleEvent(object, event)
    if type(object) == 'table' and object.handleEvent then object:handleEvent(event) end
end
)lua";

// `argumentKinds` calls an entry with one argument too few and reads the missing one's kind from
// the error. For an entry taking a Mesh and a number, the first call reports 'userdata', a retry
// with an outsider names 'Mesh', the next reports 'number', and the third matches nothing:
// {'Mesh', 'number'}, complete. Checks-only mode is switched off before `objectOf`, which may have
// to construct for real. Without an object, or after 16 parameters, the answer is incomplete but
// keeps the kinds found. `unpack` gets explicit bounds because nil arguments leave holes, and
// samples are compared with nil because false is one.
const char* const SCRIPT_KINDS = R"lua(
local MAX_ARGUMENTS = 16
local SAMPLES = {number = 0, string = '', boolean = false, table = {}, ['function'] = print}

local function errorOf(f, args, n)
    local ok, message = pcall(f, unpack(args, 1, n))
    return not ok and tostring(message) or nil
end

local function expected(message, n, got)
    return message and string.match(message, '^bad argument #' .. n .. ' [^(]*%((.-) expected, got ' .. got .. '%)$')
end

function argumentKinds(f, objectOf)
    local kinds, args = {}, {}
    for n = 1, MAX_ARGUMENTS do
        checksOnly(true)
        local kind = expected(errorOf(f, args, n - 1), n, 'no value')
        if not kind then
            checksOnly(false)
            return kinds, true, args
        end
        if kind == 'userdata' then
            args[n] = outsider()
            kind = expected(errorOf(f, args, n), n, 'Outsider') or 'any'
        end
        checksOnly(false)
        kinds[n] = kind
        if SAMPLES[kind] ~= nil then
            args[n] = SAMPLES[kind]
        elseif kind ~= 'any' and kind ~= 'nil' then
            args[n] = objectOf(kind)
            if args[n] == nil then break end
        end
    end
    return kinds, false, args
end
)lua";

// An entry counts as a constructor when its module also has `delete_` plus its name. `objectOf`
// takes a live object from the pool or constructs one, finding the constructor's own arguments the
// same way to depth 2. A class is marked unavailable only at depth 0, since a deeper failure may
// come from the depth limit alone. The Core lookup starts beyond that limit, so it searches the
// pool and constructs nothing. Names are sorted because `pairs` has no fixed order. The result is
// text, as it must pass to another interpreter, with lines like ["M.f"] = {"Mesh", "number",
// complete = true}.
const char* const SCRIPT_PROBE = R"lua(
local MAX_DEPTH = 2
local pool, unavailable, constructors = {}, {}, {}

local function entryNames(module)
    local names = {}
    for name, f in pairs(_G[module]) do
        if type(name) == 'string' and type(f) == 'function' then names[#names + 1] = name end
    end
    table.sort(names)
    return names
end

for _, module in ipairs(MODULES) do
    for _, name in ipairs(entryNames(module)) do
        if _G[module]['delete_' .. name] then constructors[#constructors + 1] = {module, name} end
    end
end

local function objectOf(class, depth)
    for _, value in ipairs(pool) do
        if accepts(value, class) and hasObject(value) then return value end
    end
    if depth > MAX_DEPTH or unavailable[class] then return nil end
    for _, constructor in ipairs(constructors) do
        local f = _G[constructor[1]][constructor[2]]
        if derives(constructor[2], class) then
            local kinds, complete, args = argumentKinds(f, function(kind) return objectOf(kind, depth + 1) end)
            local ok, value = false, nil
            if complete then ok, value = pcall(f, unpack(args, 1, #kinds)) end
            if ok and classOf(value) and hasObject(value) then
                pool[#pool + 1] = value
                return value
            end
        end
    end
    if depth == 0 then unavailable[class] = true end
    return nil
end

local services = Korvcore.CoreServices_getInstance()
pool[1] = services
for _, name in ipairs(entryNames('Korvcore')) do
    if string.find(name, '^CoreServices_get%u') and name ~= 'CoreServices_getInstance' then
        local ok, value = pcall(Korvcore[name], services)
        if ok and classOf(value) then pool[#pool + 1] = value end
    end
end
local core = objectOf('Core', MAX_DEPTH + 1)
if core then pool[#pool + 1] = Korvcore.Core_getInput(core) end

local lines = {}
for _, module in ipairs(MODULES) do
    for _, name in ipairs(entryNames(module)) do
        local kinds, complete = argumentKinds(_G[module][name], function(kind) return objectOf(kind, 0) end)
        for n, kind in ipairs(kinds) do kinds[n] = string.format('%q', kind) end
        kinds[#kinds + 1] = 'complete = ' .. tostring(complete)
        lines[#lines + 1] = string.format('[%q] = {%s},', module .. '.' .. name, table.concat(kinds, ', '))
    end
end
return '{\n' .. table.concat(lines, '\n') .. '\n}'
)lua";

// The host sets MODE (the mode's name), MODULES (the module names in opening order) and
// SIGNATURES (the probe's table), and the functions pick(n) (1..n; raises "choices used up" at
// the end), checksOnly(on), outsider(), classOf(v), derives(class, base), accepts(v, class)
// (whether v is a handle of that class or one derived from it, of a live or a deleted object),
// hasObject(v) (whether the handle's object was not deleted), say(text) and frame(ms) (advances
// the clock and runs one frame of the host). The room moves' chunk defines roomMoves, and a host
// with a room sets ROOM. Each statement runs as a chunk of its own, so the statements said form
// the program.
const char* const SCRIPT_GENERATOR = R"lua(
local MAX_STEPS, MAX_DEPTH = 300, 2
local NUMBERS = {'0', '-1', '1', '3', '255', '65536', '2^31', '-2^31', '2^31 - 1', '2^32', '2^53', '-2^53',
    '0/0', '1/0', '-1/0', '0.5', '-0.25', '1e308'}
-- Numbers that put things where a click or a contact reaches them.
local SMALL_NUMBERS = {'0', '1', '2', '5', '10', '40', '100'}
-- Beyond float range, at the int limit, beyond any texture, counts that overflow.
local EDGE_NUMBERS = {'3.5e38', '-3.5e38', '1e39', '-1e39', '1e300', '2^31 - 1', '-2^31', '2^31', '-2^31 - 1',
    '2^32 + 1', '2^63', '16385', '65536', '1e9', '-1e9', '2^24 + 1', '1e-45', '-0.0'}
-- High to low, for the parameters of a range: a lower limit above its upper one.
local FALLING = {'1e39', '3.5e38', '1e6', '100', '1', '0', '-1', '-100', '-1e6', '-3.5e38', '-1e39'}
-- The event codes the engine's dispatchers deliver, one or a few of each family.
local CODES = {'0', '256', '257', '259', '513', '1024', '1025', '1026', '1037', '2048', '2049', '2304', '2560',
    '2564', '2817'}
-- Every event code the engine defines: a timer's trigger, plain reports, the core's focus, input,
-- 2D and 3D contacts, widgets, tree nodes.
local ALL_CODES = {'0', '256', '257', '258', '259', '513', '514'}
for code = 1024, 1032 do ALL_CODES[#ALL_CODES + 1] = tostring(code) end
for code = 1037, 1046 do ALL_CODES[#ALL_CODES + 1] = tostring(code) end
for _, code in ipairs({2048, 2049, 2304, 2560, 2561, 2562, 2563, 2564, 2816, 2817, 2818, 2819}) do
    ALL_CODES[#ALL_CODES + 1] = tostring(code)
end
-- The entries that send an event a script made.
local SENDERS = {'EventDispatcher_dispatchEvent', 'EventDispatcher_dispatchEventNoDelete',
    'EventDispatcher___dispatchEvent'}
-- What a handler raises besides text: a number (which the engine turns into text), other values.
local ERROR_VALUES = {'42', '-0.5', '0/0', '{}', 'true', 'nil', 'print', 'newproxy()', "'text'"}
local STRINGS = {"''", "'a'", "'box.png'", "'a\\0b'", "'%s%n'", "'\\255\\254'", "string.rep('x', 70000)"}
local LITERALS = {table = '{}', ['function'] = 'print', ['nil'] = 'nil'}
local PLAIN_KINDS = {number = true, string = true, boolean = true, table = true, ['function'] = true,
    ['nil'] = true, any = true}
local EXTRA_KINDS = {'nil', 'number', 'string', 'boolean', 'any'}
local FRAME_LENGTHS = {'1', '16', '100', '1000', '10000'}
-- Chains of entities grow deep enough to reach the stack's limit; other objects may be large.
local CHAIN_LENGTHS, ENTITY_CHAIN_LENGTHS = {'100', '1000'}, {'100', '2000', '20000'}
local REPEATS = {'1000', '10000'}
-- Each listing of an entity (in a scene, a screen or another entity) updates and draws it with all
-- it holds once more a frame, and listings inside listings multiply: a shape listed a thousand
-- times under an emitter of a thousand particles listed a thousand times is millions of entities
-- a frame, hours under the sanitizers, and no game's. A hundred listings still grow and empty long
-- child lists.
-- Each of a mesh's primitives moves every vertex the mesh holds and computes the normals and
-- tangents of all its faces again, so repeats cost the square of their count: the nearly 600 cones
-- that fill the memory budget took 390 s of the fuzz build. A hundred make a mesh of 51,200 faces.
local FEW_REPEATS = {'100'}
-- The entries that rework all that their object holds.
local REWORKING = {'Mesh_create'}
local KEYS = {'13', '27', '32', '273', '285'}
-- Words in the names of entries that draw, step or deliver; that take something out; that add.
local DRAWING = {'Render', 'Update', 'update', 'draw', 'Draw', 'step', 'Step', 'dispatch'}
local ENDING = {'remove', 'Remove', 'delete', 'Delete', 'clear', 'Clear', 'destroy', 'Destroy', 'unload',
    'release', 'Release'}
local ADDING = {'add', 'Add', 'push', 'insert', 'create', 'append'}
local LINKING = {'add', 'Add', 'Parent', 'parent', 'insert', 'attach', 'Attach'}

-- A mode is the weights of the moves its programs are made of and the numbers it prefers.
--   construct  an object of any class, through its constructor
--   call       any entry, with arguments of the kinds it takes
--   delete     deletes an object the program made; drop: drops a handle; collect: collects
--   frame      advances the clock and runs a frame of the hub (timers, tweens, screens, scenes)
--   refer      makes an object refer to another through an entry that takes it, ends the
--              referred one (deletes it, takes it out through an entry, or drops and collects
--              it), then uses the referring one and draws
--   reach      takes an object out of another through an entry, ends it, uses the first
--   listen     registers a handler on a dispatcher (placed in a holder, or given parts of its
--              own), whose handling deletes or changes the dispatcher, the event, the handler
--              or other objects and registers again, and makes the dispatcher deliver
--   stretch    calls an entry on an object with numbers at the edges, then uses it
--   chain      links a long chain of new objects through an entry that adds or parents one to another
--   repeat     calls an entry that adds something many times with the same arguments
--   send       makes events of any class (a plain Event half the time) and sends them with engine
--              codes on one of the engine's dispatchers the program has (the input, the services,
--              widgets, screens, scenes, physics screens, entities, timers)
--   part       takes a child of an entity, so that sends reach the parts of widgets and entities
--   raise      another move whose statement first leaves a finalizer pending that raises at the
--              next allocation (armRaisingFinalizer)
-- `crossClasses` passes objects of any class (or a stranger's) where objects are expected;
-- `falling` makes the numbers of some calls fall from one parameter to the next; `room` adds the
-- moves of programs in a room of the game shell (KorvScriptRoomMoves.h: collide, click, forward,
-- nest, quit, shade, npot).
local STRATEGIES = {
    values = {moves = {{'construct', 6}, {'call', 10}, {'raise', 1}}},
    deletes = {moves = {{'construct', 5}, {'call', 10}, {'delete', 1}, {'drop', 1}, {'collect', 1}, {'raise', 1}}},
    classes = {moves = {{'construct', 6}, {'call', 10}, {'raise', 1}}, crossClasses = true},
    ['stale-handles'] = {moves = {{'construct', 5}, {'call', 10}, {'delete', 1}, {'drop', 1}, {'collect', 1},
        {'raise', 1}}, crossClasses = true},
    references = {moves = {{'construct', 3}, {'call', 3}, {'refer', 6}, {'reach', 3}, {'frame', 1}, {'raise', 1}},
        numbers = {NUMBERS, SMALL_NUMBERS}},
    callbacks = {moves = {{'construct', 3}, {'call', 3}, {'listen', 5}, {'delete', 1}, {'drop', 1},
        {'collect', 1}, {'frame', 1}, {'raise', 1}}, numbers = {NUMBERS, SMALL_NUMBERS, SMALL_NUMBERS}},
    edges = {moves = {{'construct', 4}, {'call', 6}, {'stretch', 3}, {'chain', 1}, {'repeat', 1}, {'frame', 1},
        {'raise', 1}}, numbers = {NUMBERS, EDGE_NUMBERS}, falling = true},
    lifetimes = {moves = {{'construct', 2}, {'call', 2}, {'listen', 1}, {'delete', 1}, {'drop', 1}, {'collect', 1},
        {'frame', 2}, {'collide', 5}, {'click', 3}, {'forward', 4}, {'nest', 1}, {'quit', 1}, {'shade', 3},
        {'npot', 3}, {'raise', 1}}, numbers = {NUMBERS, SMALL_NUMBERS, SMALL_NUMBERS}, room = true},
    events = {moves = {{'construct', 4}, {'call', 2}, {'send', 8}, {'part', 3}, {'listen', 1}, {'delete', 1},
        {'collect', 1}, {'frame', 1}, {'raise', 1}}, numbers = {NUMBERS, SMALL_NUMBERS, SMALL_NUMBERS}},
}
local strategy = STRATEGIES[MODE] or error('no mode ' .. tostring(MODE))
local numberLists = strategy.numbers or {NUMBERS}

-- A statement after one that added objects first sets their count, so that the program still
-- means the same objects when statements before it are taken out.
-- A statement after a raise move first arms a finalizer that raises. Each statement runs as
-- settled() runs it, in the program said as well.
local counted = 0
local arming = false
local function run(statement)
    if statement == '' then return end
    if o.n ~= counted then
        statement = 'o.n = ' .. o.n .. ' ' .. statement
        counted = o.n
    end
    if arming then
        statement = 'armRaisingFinalizer() ' .. statement
        arming = false
    end
    statement = 'settled(function() ' .. statement .. ' end)'
    say(statement)
    assert(loadstring(statement))()
end

local function choose(list)
    if #list == 0 then return nil end
    return list[pick(#list)]
end

local function chooseWeighted(weighted)
    local total = 0
    for _, option in ipairs(weighted) do total = total + option[2] end
    local roll = pick(total)
    for _, option in ipairs(weighted) do
        roll = roll - option[2]
        if roll <= 0 then return option[1] end
    end
end

local function filter(list, test)
    local found = {}
    for _, element in ipairs(list) do
        if test(element) then found[#found + 1] = element end
    end
    return found
end

local function named(name, words)
    for _, word in ipairs(words) do
        if string.find(name, word, 1, true) then return true end
    end
    return false
end

local function isObjectKind(kind)
    return kind ~= nil and not PLAIN_KINDS[kind]
end

-- Results of a function of one key, kept.
local function remembered(f)
    local known = {}
    return function(key)
        if known[key] == nil then known[key] = f(key) end
        return known[key]
    end
end

local entries, deleters, constructors, entryNamed = {}, {}, {}, {}
for _, module in ipairs(MODULES) do
    local names = {}
    for name, value in pairs(_G[module]) do
        if type(name) == 'string' and type(value) == 'function' then names[#names + 1] = name end
    end
    table.sort(names)
    for _, name in ipairs(names) do
        local path = module .. '.' .. name
        local signature = SIGNATURES[path] or {}
        local entry = {path = path, name = name, f = _G[module][name], kinds = signature, complete = signature.complete}
        entries[#entries + 1] = entry
        entryNamed[name] = entry
        local class = string.match(name, '^delete_(.+)$')
        if class then
            entry.deletes = true
            deleters[class] = entry
        end
    end
end
for _, entry in ipairs(entries) do
    if deleters[entry.name] then
        entry.constructs = true
        constructors[#constructors + 1] = entry
    end
end

-- Whether an object parameter of the entry from `first` on takes objects of `class` (any
-- object parameter when class is nil).
local function takesObjectFrom(entry, first, class)
    for n = first, #entry.kinds do
        local kind = entry.kinds[n]
        if isObjectKind(kind) and (not class or derives(class, kind)) then return n end
    end
    return nil
end

local methods = filter(entries, function(entry)
    return not entry.constructs and not entry.deletes and isObjectKind(entry.kinds[1])
end)
-- Entries that make an object refer to another: a method or constructor taking an object.
local referrers = filter(entries, function(entry)
    return not entry.deletes and takesObjectFrom(entry, entry.constructs and 1 or 2) ~= nil
end)
local enders = filter(methods, function(entry)
    return named(entry.name, ENDING) and takesObjectFrom(entry, 2) ~= nil
end)
local registrars = filter(methods, function(entry)
    return named(entry.name, ADDING) and takesObjectFrom(entry, 2, 'EventHandler') ~= nil
end)
local chainers = filter(methods, function(entry)
    local parent, child = entry.kinds[1], entry.kinds[2]
    return named(entry.name, LINKING) and isObjectKind(child) and (derives(child, parent) or derives(parent, child))
end)
local adders = filter(entries, function(entry) return named(entry.name, ADDING) end)

local constructorsOf = remembered(function(class)
    return filter(constructors, function(entry) return derives(entry.name, class) end)
end)
local methodsOf = remembered(function(class)
    return filter(methods, function(entry) return derives(class, entry.kinds[1]) end)
end)
local drawingMethodsOf = remembered(function(class)
    return filter(methodsOf(class), function(entry) return named(entry.name, DRAWING) end)
end)
local eventMethods = filter(methods, function(entry) return derives(entry.kinds[1], 'Event') end)
-- {entry, n}: the entries whose parameter n takes objects of the class, beyond the first.
local referrersTo = remembered(function(class)
    local found = {}
    for _, entry in ipairs(referrers) do
        local n = takesObjectFrom(entry, entry.constructs and 1 or 2, class)
        if n then found[#found + 1] = {entry, n} end
    end
    return found
end)
local endersOf = remembered(function(class)
    local found = {}
    for _, entry in ipairs(enders) do
        local n = takesObjectFrom(entry, 2, class)
        if n then found[#found + 1] = {entry, n} end
    end
    return found
end)

local made = {}

local function ref(k)
    return 'o[' .. k .. ']'
end

local function indexIn(expression)
    return tonumber(string.match(expression or '', '^o%[(%d+)%]$'))
end

local function classAt(k)
    return k and o[k] ~= nil and classOf(o[k]) or nil
end

local function present()
    local found = {}
    for k = 1, o.n do
        if o[k] ~= nil then found[#found + 1] = k end
    end
    return found
end

-- The objects of the class or of a class derived from it, deleted ones too.
local function objectsOf(class)
    local found = {}
    for k = 1, o.n do
        if o[k] ~= nil and accepts(o[k], class) then found[#found + 1] = k end
    end
    return found
end

local construct

local function anyObject()
    if o.n == 0 then return 'outsider()' end
    return ref(pick(o.n))
end

local function objectFor(class, depth)
    if strategy.crossClasses and pick(4) == 1 then return anyObject() end
    local found = objectsOf(class)
    if #found > 0 and pick(4) > 1 then return ref(choose(found)) end
    local k = construct(class, depth) or choose(found)
    return k and ref(k) or 'nil'
end

local function valueOf(kind, depth)
    if kind == 'number' then return choose(choose(numberLists)) end
    if kind == 'string' then return choose(STRINGS) end
    if kind == 'boolean' then return choose({'true', 'false'}) end
    if LITERALS[kind] then return LITERALS[kind] end
    if kind == 'any' then return anyObject() end
    return objectFor(kind, depth)
end

-- The entry's argument kinds; those the probe could not finish for want of an object are read
-- again with the program's objects, until they are known.
local function kindsOf(entry)
    if not entry.complete then
        entry.kinds, entry.complete = argumentKinds(entry.f, function(kind)
            for k = 1, o.n do
                if o[k] ~= nil and accepts(o[k], kind) and hasObject(o[k]) then return o[k] end
            end
            return nil
        end)
    end
    return entry.kinds
end

-- Argument texts for the entry's parameters, `fixed` ones as given; beyond MAX_DEPTH no object
-- is made for them. Optional parameters after the required ones: none, or values of some kind.
local function argumentsOf(entry, depth, fixed)
    fixed = fixed or {}
    local args = {}
    local falling = strategy.falling and pick(3) == 1 and pick(#FALLING)
    for n, kind in ipairs(kindsOf(entry)) do
        if fixed[n] then
            args[n] = fixed[n]
        elseif kind == 'number' and falling then
            args[n] = FALLING[falling]
            falling = math.min(falling + pick(2), #FALLING)
        else
            args[n] = valueOf(kind, depth)
        end
    end
    for _ = 2, pick(3) do args[#args + 1] = valueOf(choose(EXTRA_KINDS), depth) end
    return args
end

local function listed(args)
    return #args > 0 and ', ' .. table.concat(args, ', ') or ''
end

local function callText(entry, args)
    return 'keep(pcall(' .. entry.path .. listed(args) .. '))'
end

-- Calls the entry; answers its argument texts and the number of objects before its results.
local function call(entry, depth, fixed)
    local args = argumentsOf(entry, depth, fixed)
    local before = o.n
    run(callText(entry, args))
    return args, before
end

construct = function(class, depth)
    if depth > MAX_DEPTH then return nil end
    local entry = choose(constructorsOf(class))
    if not entry then return nil end
    local _, before = call(entry, depth + 1)
    if o.n == before then return nil end
    made[#made + 1] = o.n
    return o.n
end

-- A call of a method of the object at k (one that draws, steps or delivers when `drawing`),
-- made of objects the program has.
local function methodText(k, drawing)
    local class = classAt(k)
    local options = class and (drawing and drawingMethodsOf(class) or methodsOf(class)) or {}
    local entry = choose(#options > 0 and options or (class and methodsOf(class) or {}))
    return entry and callText(entry, argumentsOf(entry, MAX_DEPTH + 1, {ref(k)})) or ''
end

local function deleteText(k, class)
    local deleter = deleters[class or classAt(k) or '']
    if deleter then return 'pcall(' .. deleter.path .. ', ' .. ref(k) .. ')' end
    return 'pcall(del, ' .. ref(k) .. ')'
end

local function dropText(k)
    return ref(k) .. " = nil collectgarbage('collect')"
end

local function frameText()
    return 'frame(' .. choose(FRAME_LENGTHS) .. ')'
end

-- Ends the object at k: deletes it, takes it out through an entry, or drops and collects it.
local function finish(k)
    local roll = pick(3)
    local ending = roll == 2 and choose(endersOf(classAt(k) or ''))
    if roll == 1 then
        run(deleteText(k))
    elseif ending then
        call(ending[1], 0, {[ending[2]] = ref(k)})
    else
        run(dropText(k))
    end
end

-- Uses the object at k through its methods, half of them ones that draw or step, and may run
-- a frame.
local function use(k)
    for _ = 1, pick(3) do run(methodText(k, pick(2) == 1)) end
    if pick(2) == 1 then run(frameText()) end
end

-- Makes another object refer to the one at k, or that one refer to another.
local function surround(k)
    local class = classAt(k)
    if not class then return end
    local referrer = pick(2) == 1 and choose(referrersTo(class))
    if referrer then
        call(referrer[1], 0, {[referrer[2]] = ref(k)})
        return
    end
    local entry = choose(filter(methodsOf(class), function(entry) return takesObjectFrom(entry, 2) ~= nil end))
    if entry then call(entry, 0, {ref(k)}) end
end

local function inputCall(name, fixed)
    local input = choose(objectsOf('CoreInput'))
    local entry = entryNamed[name]
    if not input or not entry then return '' end
    table.insert(fixed, 1, ref(input))
    return callText(entry, argumentsOf(entry, MAX_DEPTH + 1, fixed))
end

local function clickText()
    local x, y = choose(SMALL_NUMBERS), choose(SMALL_NUMBERS)
    return inputCall('CoreInput_setMousePosition', {x, y, '0'}) .. ' '
        .. inputCall('CoreInput_setMouseButtonState', {'0', 'true', '0'}) .. ' '
        .. inputCall('CoreInput_setMouseButtonState', {'0', 'false', '0'})
end

local function keyText()
    local key = choose(KEYS)
    return inputCall('CoreInput_setKeyState', {key, key, 'true', '0'}) .. ' '
        .. inputCall('CoreInput_setKeyState', {key, key, 'false', '0'})
end

-- What makes the dispatcher at d deliver: a frame, a click, a key, or a method of its own.
local function triggerText(d)
    local roll = pick(4)
    if roll == 1 then return frameText() end
    if roll == 2 then return clickText() end
    if roll == 3 then return keyText() end
    return methodText(d, true)
end

-- Entries that subscribe their object to events (the hub's setupBasicListeners and setCore), as
-- an added listener does: a handler that calls one in each delivery doubles its deliveries.
local SUBSCRIBING = {'Listener', 'setCore'}

-- A statement of a handler on the dispatcher at d that calls a method of d: one that subscribes
-- counts among the handler's own registrations.
local function handlerMethodText(text)
    if named(text, SUBSCRIBING) then return 'if registersAgain(self) then ' .. text .. ' end' end
    return text
end

-- One statement of a handler registered on the dispatcher at d, which will be the object at h,
-- for the event `e`.
local function handlingText(d, h, registration)
    local roll = pick(13)
    if roll == 12 then return 'error(' .. choose(ERROR_VALUES) .. ', 0)' end
    if roll == 13 then return 'armRaisingFinalizer() error(' .. choose(ERROR_VALUES) .. ', 0)' end
    if roll == 1 then return 'pcall(del, e)' end
    if roll == 2 then return deleteText(d) end
    if roll == 3 then return deleteText(h, 'EventHandler') end
    if roll == 4 then return 'if registersAgain(self) then ' .. registration .. ' end' end
    if roll == 5 then return handlerMethodText(methodText(d, false)) end
    if roll == 6 then
        local entry = choose(eventMethods)
        return entry and callText(entry, argumentsOf(entry, MAX_DEPTH + 1, {'e'})) or ''
    end
    if roll == 7 then
        local k = choose(objectsOf('EventDispatcher'))
        return k and deleteText(k) or ''
    end
    if roll == 8 then
        local k = choose(made)
        return k and deleteText(k) or ''
    end
    if roll == 9 then
        local k = choose(present())
        return k and dropText(k) or ''
    end
    if roll == 10 then return handlerMethodText(triggerText(d)) end
    return 'frame(16)'
end

local function listen()
    local registrar = choose(registrars)
    local d = registrar and indexIn(objectFor(registrar.kinds[1], 0))
    if not d then return end
    if pick(2) == 1 then surround(d) end
    -- Nothing made from here until the handler is: it takes the next place.
    local h = o.n + 1
    local registrations = {}
    for _ = 1, pick(3) do
        local fixed = {ref(d)}
        for n, kind in ipairs(registrar.kinds) do
            if kind == 'EventHandler' then
                fixed[n] = ref(h)
            elseif kind == 'number' then
                fixed[n] = choose(CODES)
            end
        end
        registrations[#registrations + 1] = callText(registrar, argumentsOf(registrar, MAX_DEPTH + 1, fixed))
    end
    local body = {}
    for _ = 1, pick(3) do body[#body + 1] = handlingText(d, h, choose(registrations)) end
    run('keep(pcall(Korvcore.EventHandler, {handleEvent = function(self, e) ' .. table.concat(body, ' ') .. ' end}))')
    if o.n ~= h then return end
    for _, registration in ipairs(registrations) do run(registration) end
    for _ = 1, pick(3) do run(triggerText(d)) end
end

local function refer()
    local entry = choose(referrers)
    if not entry then return end
    local args, before = call(entry, 0)
    local referred = {}
    for n = entry.constructs and 1 or 2, #entry.kinds do
        local k = isObjectKind(entry.kinds[n]) and indexIn(args[n])
        if k then referred[#referred + 1] = k end
    end
    local referrer = indexIn(args[1])
    if entry.constructs then referrer = o.n > before and before + 1 or nil end
    local k = choose(referred)
    if k then finish(k) end
    if referrer then use(referrer) end
end

local function reach()
    local k = choose(present())
    local entry = choose(methodsOf(classAt(k) or ''))
    if not entry then return end
    local _, before = call(entry, 0, {ref(k)})
    if o.n == before then return end
    finish(before + pick(o.n - before))
    use(k)
end

local function stretch()
    local k = choose(present())
    local entry = choose(methodsOf(classAt(k) or ''))
    if not entry then return end
    call(entry, 0, {ref(k)})
    use(k)
end

local function chain()
    local entry = choose(chainers)
    if not entry then return end
    local parent, child = entry.kinds[1], entry.kinds[2]
    local class = derives(child, parent) and child or parent
    -- The class's own constructor half the time: its objects are the plainest.
    local own = pick(2) == 1 and filter(constructorsOf(class), function(entry) return entry.name == class end)
    local maker = choose(own and #own > 0 and own or constructorsOf(class))
    local root = indexIn(objectFor(class, 0))
    if not maker or not root then return end
    local links = pick(2) == 1 and {'p', 'c'} or {'c', 'p'}
    local rest = argumentsOf(entry, MAX_DEPTH + 1, links)
    local length = choose(derives(class, 'Entity') and ENTITY_CHAIN_LENGTHS or CHAIN_LENGTHS)
    run('do local p = ' .. ref(root) .. ' for _ = 1, ' .. length .. ' do if not roomLeft() then break end local ok, c = pcall('
        .. maker.path .. listed(argumentsOf(maker, MAX_DEPTH + 1)) .. ') if not ok or c == nil then break end pcall('
        .. entry.path .. listed(rest) .. ') p = c end keep(true, p) end')
    use(root)
end

-- Whether a parameter of the entry after the first takes entities.
local function listsEntities(entry)
    local kinds = kindsOf(entry)
    for n = 2, #kinds do
        if isObjectKind(kinds[n]) and derives(kinds[n], 'Entity') then return true end
    end
    return false
end

local function repeatCall()
    local entry = choose(adders)
    if not entry then return end
    local repeats = choose((listsEntities(entry) or named(entry.name, REWORKING)) and FEW_REPEATS or REPEATS)
    run('for _ = 1, ' .. repeats .. ' do if not roomLeft() then break end pcall(' .. entry.path .. listed(argumentsOf(entry, 0)) .. ') end')
end

-- One of the engine's dispatchers the program has, made when it has none: any but a plain
-- EventDispatcher, whose listeners are only the program's.
local function engineDispatcher()
    local found = filter(objectsOf('EventDispatcher'), function(k) return classAt(k) ~= 'EventDispatcher' end)
    if #found > 0 and pick(4) > 1 then return choose(found) end
    return construct(choose({'Entity', 'Screen', 'Scene', 'Timer', 'EventDispatcher'}), 0) or choose(found)
end

-- The codes of one send: every code, one family's neighbours, or a few at random.
local function sentCodes()
    local roll = pick(3)
    if roll == 1 then return ALL_CODES end
    local codes, first = {}, pick(#ALL_CODES)
    for n = first, math.min(first + pick(4) - 1, #ALL_CODES) do
        codes[#codes + 1] = roll == 2 and ALL_CODES[n] or choose(ALL_CODES)
    end
    return codes
end

local function send()
    local d = engineDispatcher()
    local sender = entryNamed[choose(SENDERS)]
    local makers = pick(2) == 1 and filter(constructors, function(entry) return entry.name == 'Event' end)
        or constructorsOf('Event')
    local maker = choose(makers)
    if not d or not sender or not maker then return end
    run('for _, code in ipairs({' .. table.concat(sentCodes(), ', ') .. '}) do local ok, e = pcall(' .. maker.path
        .. listed(argumentsOf(maker, MAX_DEPTH + 1)) .. ') if ok and e ~= nil then pcall(' .. sender.path .. ', '
        .. ref(d) .. ', e, code) end end')
end

local function part()
    local k = choose(objectsOf('Entity'))
    local entry = entryNamed.Entity_getChildAtIndex
    if k and entry then run(callText(entry, {ref(k), tostring(pick(8) - 1)})) end
end

local MOVES = {
    construct = function() call(choose(constructors), 0) end,
    call = function() call(choose(entries), 0) end,
    delete = function()
        local k = choose(made)
        if k and o[k] ~= nil then run(deleteText(k)) end
    end,
    drop = function()
        if o.n > 0 then run(ref(pick(o.n)) .. ' = nil') end
    end,
    collect = function() run("collectgarbage('collect')") end,
    frame = function() run(frameText()) end,
    refer = refer,
    reach = reach,
    listen = listen,
    stretch = stretch,
    chain = chain,
    ['repeat'] = repeatCall,
    send = send,
    part = part,
}
MOVES.raise = function()
    local others = filter(strategy.moves, function(move) return move[1] ~= 'raise' end)
    arming = true
    MOVES[chooseWeighted(others)]()
    arming = false
end

-- The hub's services, their parts and the input, as a game reaches them.
run('keep(pcall(Korvcore.CoreServices_getInstance))')
for _, k in ipairs(objectsOf('CoreServices')) do
    for _, entry in ipairs(methodsOf('CoreServices')) do
        if #entry.kinds == 1 and string.find(entry.name, '_get%u') then run(callText(entry, {ref(k)})) end
    end
end
for _, k in ipairs(objectsOf('Core')) do
    if entryNamed.Core_getInput then run(callText(entryNamed.Core_getInput, {ref(k)})) end
end
if strategy.room then
    local roomMoveTable, begin = roomMoves({run = run, pick = pick, choose = choose,
        chooseWeighted = chooseWeighted, filter = filter, ref = ref, objectsOf = objectsOf, objectFor = objectFor,
        methodsOf = methodsOf, entryNamed = entryNamed, isObjectKind = isObjectKind, argumentsOf = argumentsOf,
        callText = callText, methodText = methodText, deleteText = deleteText, dropText = dropText,
        frameText = frameText, keyText = keyText, triggerText = triggerText, handlerMethodText = handlerMethodText,
        surround = surround, CODES = CODES, MAX_DEPTH = MAX_DEPTH})
    for name, move in pairs(roomMoveTable) do MOVES[name] = move end
    begin()
end

for _ = 1, MAX_STEPS do MOVES[chooseWeighted(strategy.moves)]() end
)lua";

} // namespace KorvFuzz
