/*
 * Supplies Lua source that writes random statements about a room's script: collisions, clicks,
 * event forwarding, nested delivery, quitting, shader parameters and textures. Calling
 * roomMoves(G) answers a table of moves and a begin function, which share the places of the
 * bridge, the screen and the room's entities. Until begin fills these, bridge calls name place 0
 * and click finds no entity and returns. Moves build text from G's choices and hand it to G.run,
 * and kept reports which place in `o` a result took, so later statements can name it. Functions
 * registered in that text act later, when frames, clicks or deletions deliver to them.
 */
#include "KorvScriptRoomMoves.h"

namespace KorvFuzz {

// The raw string ends at the first `)lua"`, so the Lua text must not contain that sequence. Places
// are read from o.n: if it is 7 before a call that adds two objects, kept answers 8, and if
// nothing was added it answers nil, on which most moves stop. The nest move needs its handler's
// place before the handler exists, so it takes o.n + 1 and gives up if kept answers another.
// `body` is declared before roomHandlingText because the two call each other; depth bounds this,
// as a registration at depth 0 holds a body at depth 1, whose own registrations get empty
// functions.
const char* const SCRIPT_ROOM_MOVES = R"lua(
function roomMoves(G)
    local run, pick, choose, ref, objectsOf = G.run, G.pick, G.choose, G.ref, G.objectsOf
    -- Sides of textures: odd, one past a power of two, one short of one.
    local SIDES = {'1', '3', '5', '7', '13', '33', '100', '255', '257', '1023', '1025'}
    local PIXEL_TYPES = {'0', '1', '2', '3', '-1'}
    local PARAM_KINDS = {'0', '1', '2', '3', '4', '5', '-1'}
    local KERNEL_RADII = {'0', '1', '2', '3', '5', '8'}
    local CONTACT_CODES = {'2048', '2049'}
    local INPUT_CODES = {'1024', '1025', '1026', '1037'}
    local FORWARDS = {'dispatchEvent', 'dispatchEventNoDelete', '__dispatchEvent'}
    local REGISTRATIONS = {'register_room_onCollision', 'register_room_onClick'}
    local PARAM_ENTRIES = {'LocalShaderParam_setNumber', 'LocalShaderParam_setVector2', 'LocalShaderParam_setVector3',
        'LocalShaderParam_setColor', 'LocalShaderParam_getNumber', 'LocalShaderParam_getVector2',
        'LocalShaderParam_getVector3', 'LocalShaderParam_getColor', 'project_bridge_paramSetNumber',
        'project_bridge_paramSetVector2', 'project_bridge_paramSetVector3', 'project_bridge_paramSetColor'}
    -- Entries that make textures, with the parameters after the owner: sides, no pixels (zeros),
    -- clamp and mipmaps, pixel type.
    local TEXTURE_MAKERS = {{'Renderer_createTexture', 'Renderer', 'wh0cmt'},
        {'MaterialManager_createTexture', 'MaterialManager', 'wh0cmt'},
        {'MaterialManager_createNewTexture', 'MaterialManager', 'whcmt'},
        {'MaterialManager_createTextureFromImage', 'MaterialManager', 'icm'}}
    -- Places in o: the bridge, the room's screen; the room's entities with a point inside each.
    local bridge, screen
    local entities = {}

    local function bridgeText(name, ...)
        return 'pcall(' .. table.concat({'Project.project_bridge_' .. name, ref(bridge or 0), ...}, ', ') .. ')'
    end

    -- Runs the call (kept unless it keeps its results itself); answers the place of its first
    -- new object.
    local function kept(text)
        local before = o.n
        run(string.find(text, '^keep%(') and text or 'keep(' .. text .. ')')
        return o.n > before and before + 1 or nil
    end

    local function entryText(name, fixed)
        local entry = G.entryNamed[name]
        return entry and G.callText(entry, G.argumentsOf(entry, G.MAX_DEPTH + 1, fixed)) or ''
    end

    -- A click of the left button at the point of the placed entity.
    local function clickText(placed)
        local input = choose(objectsOf('CoreInput'))
        if not placed or not input then return '' end
        local function button(down)
            return 'pcall(Korvcore.CoreInput_setMouseButtonState, ' .. ref(input) .. ', 0, ' .. down .. ', 0)'
        end
        return 'pcall(Korvcore.CoreInput_setMousePosition, ' .. ref(input) .. ', ' .. placed.x .. ', ' .. placed.y
            .. ', 0) ' .. button('true') .. ' ' .. button('false')
    end

    -- A new image of the size, with pixels; answers its place.
    local function image(width, height)
        local k = kept("pcall(Korvcore.Image, '')")
        if k then run('pcall(Korvcore.Image_createEmpty, ' .. ref(k) .. ', ' .. width .. ', ' .. height .. ')') end
        return k
    end

    -- Ends the object of the expression the ways a room's script may: deletes it, takes it out
    -- of the world or the screen, or has the room forget it.
    local function endingText(what)
        local roll = pick(4)
        if roll == 1 then return 'pcall(del, ' .. what .. ')' end
        if roll == 4 then return bridgeText('room_remove_screen', what, choose({'true', 'false'})) end
        local taking = roll == 2 and 'removePhysicsChild' or 'removeChild'
        return 'pcall(Physics2D.PhysicsScreen_' .. taking .. ', ' .. ref(screen or 0) .. ', ' .. what .. ')'
    end

    -- A call of a physics screen's entry on the entity of the expression (moved, pushed, tracked
    -- again: while the world steps, the change waits).
    local function bodyText(what)
        local entry = choose(G.filter(G.methodsOf('PhysicsScreen'), function(entry)
            return G.isObjectKind(entry.kinds[2]) and derives(entry.kinds[2], 'Entity')
        end))
        return entry and G.callText(entry, G.argumentsOf(entry, G.MAX_DEPTH + 1, {ref(screen or 0), what})) or ''
    end

    local body

    -- What a room function does, weighted. Reloading ends the room and every entity of it, so it
    -- is among the rarest (the moves find the new room's entities again).
    local HANDLINGS = {{'endSelf', 3}, {'endSubject', 3}, {'endOther', 2}, {'register', 2}, {'body', 2},
        {'reload', 1}, {'quit', 1}, {'endScreen', 1}, {'click', 1}, {'key', 1}, {'collect', 1}, {'frame', 1}}

    -- One statement of a room function registered for the entity at k; a collision function
    -- also has its contact's pair as a and b.
    local function roomHandlingText(k, inContact, depth)
        local subject = inContact and choose({'a', 'b'}) or ref(k)
        local handling = G.chooseWeighted(HANDLINGS)
        if handling == 'endSelf' then return endingText(ref(k)) end
        if handling == 'endSubject' then return endingText(subject) end
        if handling == 'endOther' then
            local other = choose(entities)
            return other and endingText(ref(other.k)) or ''
        end
        if handling == 'register' then
            local registration = choose(REGISTRATIONS)
            local target = pick(2) == 1 and subject or ref((choose(entities) or {k = k}).k)
            local inContactToo = registration == 'register_room_onCollision'
            return bridgeText(registration, target, depth < 1 and body(k, inContactToo, depth + 1) or 'function() end')
        end
        if handling == 'body' then return bodyText(subject) end
        if handling == 'reload' then
            return choose({bridgeText('rebirth'), bridgeText('fake'), bridgeText('load_room', "'pit,pit.svg'")})
        end
        if handling == 'quit' then return bridgeText('Quit') end
        if handling == 'endScreen' then return screen and G.deleteText(screen) or '' end
        if handling == 'click' then return clickText(choose(entities)) end
        if handling == 'key' then return G.keyText() end
        if handling == 'collect' then return "collectgarbage('collect')" end
        return 'frame(16)'
    end

    -- The text of a room function for the entity at k.
    body = function(k, inContact, depth)
        local statements = {}
        if inContact then
            statements[1] = 'local _, a = ' .. bridgeText('room_a') .. ' local _, b = ' .. bridgeText('room_b')
        end
        for _ = 1, pick(3) do statements[#statements + 1] = roomHandlingText(k, inContact, depth) end
        return 'function() ' .. table.concat(statements, ' ') .. ' end'
    end

    -- A room entity, now and then found again by name: the room may have been reloaded since.
    local function roomEntity()
        local placed = choose(entities)
        if placed and pick(3) == 1 then
            placed.k = kept(bridgeText('room_id', string.format('%q', placed.name))) or placed.k
            screen = kept(bridgeText('room_screen')) or screen
        end
        return placed
    end

    local function registerOn(placed, registration)
        run(bridgeText(registration, ref(placed.k), body(placed.k, registration == 'register_room_onCollision', 0)))
    end

    -- A dispatcher to listen to: the room's screen (contacts), the input, a room entity or any.
    local function dispatcher()
        local roll = pick(4)
        if roll == 1 and screen then return screen, choose(CONTACT_CODES) end
        local input = choose(objectsOf('CoreInput'))
        if roll == 2 and input then return input, choose(INPUT_CODES) end
        local placed = choose(entities)
        if roll == 3 and placed then return placed.k, '259' end
        return choose(objectsOf('EventDispatcher')), choose(G.CODES)
    end

    -- What makes the dispatcher at d deliver events of the code.
    local function deliveryText(d, code)
        if code == '259' then return G.deleteText(d) end
        if code == '2048' or code == '2049' then return G.frameText() end
        if code == '1037' then return G.keyText() end
        if code == '1024' or code == '1025' or code == '1026' then return clickText(choose(entities)) end
        return G.triggerText(d)
    end

    -- A statement of a handler that forwards the event it was handed, or ends it or what it
    -- names.
    local function forwardText(d)
        local roll = pick(7)
        if roll <= 3 then
            local target = choose(objectsOf('EventDispatcher')) or d
            local code = choose({choose(G.CODES), choose(CONTACT_CODES), '259'})
            local forwarding = 'Korvcore.EventDispatcher_' .. choose(FORWARDS)
            return 'pcall(' .. forwarding .. ', ' .. ref(target) .. ', e, ' .. code .. ')'
        end
        if roll == 4 then return 'pcall(del, e)' end
        if roll == 5 then return G.deleteText(d) end
        if roll == 6 then
            local part = choose({'getFirstEntity', 'getSecondEntity'})
            return 'pcall(function() ' .. endingText('Physics2D.PhysicsScreenEvent_' .. part .. '(e)') .. ' end)'
        end
        return G.frameText()
    end

    local function handlerText(statements)
        return 'keep(pcall(Korvcore.EventHandler, {handleEvent = function(self, e) ' .. table.concat(statements, ' ')
            .. ' end}))'
    end

    local function listenText(d, h, code)
        return 'pcall(Korvcore.EventDispatcher_addEventListener, ' .. ref(d) .. ', ' .. ref(h) .. ', ' .. code .. ')'
    end

    -- A call that makes a place for a parameter: a vector, a colour, or bytes of a kernel or of
    -- pixels.
    local function placeText()
        local roll = pick(5)
        if roll == 1 then return 'pcall(Korvcore.Vector2, 1, 2)' end
        if roll == 2 then return 'pcall(Korvcore.Vector3, 1, 2, 3)' end
        if roll == 3 then return 'pcall(Korvcore.Color, 0.5, 0.5, 0.5, 1)' end
        local picture = ref(image(4, 4) or 0)
        if roll == 4 then
            local radius, deviation = choose(KERNEL_RADII), choose({'0.5', '1', '3'})
            return 'pcall(Korvcore.Image_createKernel, ' .. picture .. ', ' .. radius .. ', ' .. deviation .. ')'
        end
        return 'pcall(Korvcore.Image_getPixelsInRect, ' .. picture .. ', 0, 0, ' .. choose({'1', '2', '4'}) .. ', 1)'
    end

    local moves = {}

    -- Deletes in the room's collision functions, of one entity or of several, so that both of a
    -- pair may have one; then frames deliver.
    moves.collide = function()
        for _ = 1, pick(3) do
            local placed = roomEntity()
            if placed then registerOn(placed, 'register_room_onCollision') end
        end
        for _ = 1, pick(3) do run(G.frameText()) end
    end

    moves.click = function()
        local placed = roomEntity()
        if not placed then return end
        registerOn(placed, 'register_room_onClick')
        run(clickText(placed))
        if pick(2) == 1 then run(G.frameText()) end
    end

    -- A handler that passes the event it was handed on to dispatchers, the notice of the
    -- dispatcher's end and contacts among them.
    moves.forward = function()
        local d, code = dispatcher()
        if not d then return end
        local statements = {}
        for _ = 1, pick(3) do statements[#statements + 1] = forwardText(d) end
        local h = kept(handlerText(statements))
        if not h then return end
        run(listenText(d, h, code))
        run(deliveryText(d, code))
        if pick(2) == 1 then run(G.frameText()) end
    end

    -- A handler that registers itself again and makes its dispatcher deliver again, inside its
    -- own delivery.
    moves.nest = function()
        local d, code = dispatcher()
        if not d then return end
        local h = o.n + 1
        if kept(handlerText({'if registersAgain(self) then ' .. listenText(d, h, code) .. ' end',
            G.handlerMethodText(deliveryText(d, code))})) ~= h then return end
        run(listenText(d, h, code))
        run(deliveryText(d, code))
    end

    moves.quit = function()
        run(bridgeText('Quit'))
        for _ = 1, pick(3) do run(G.frameText()) end
    end

    -- A parameter of a fixed shader's binding over a place of any kind, written and read as
    -- every kind, before and after its place ends.
    moves.shade = function()
        local shader = kept('pcall(Korvcore.FixedShader)')
        local binding = shader and kept('pcall(Korvcore.FixedShaderBinding, ' .. ref(shader) .. ')')
        local place = binding and kept(placeText())
        if not place then return end
        local kind = pick(3) == 1 and ', ' .. choose(PARAM_KINDS) or ''
        local param = kept('pcall(Korvcore.ShaderBinding_addLocalParam, ' .. ref(binding) .. ", 'p', " .. ref(place)
            .. kind .. ')')
        if not param then return end
        local function useParam()
            for _ = 1, pick(4) do
                local name = choose(PARAM_ENTRIES)
                local fixed = string.find(name, '^project_bridge') and {ref(bridge or 0), ref(param)} or {ref(param)}
                run(entryText(name, fixed))
            end
        end
        useParam()
        if pick(2) == 1 then
            run(pick(2) == 1 and G.deleteText(place) or G.dropText(place))
            useParam()
        end
        if pick(2) == 1 then run(G.frameText()) end
    end

    -- A texture of odd sides, with mipmaps or without, then used and drawn.
    moves.npot = function()
        local maker = choose(TEXTURE_MAKERS)
        local owner = choose(objectsOf(maker[2]))
        if not owner then return end
        local width, height = choose(SIDES), choose(SIDES)
        local args = {'Korvcore.' .. maker[1], ref(owner)}
        for parameter in string.gmatch(maker[3], '.') do
            if parameter == 'w' then args[#args + 1] = width end
            if parameter == 'h' then args[#args + 1] = height end
            if parameter == '0' then args[#args + 1] = 'nil' end
            if parameter == 'c' or parameter == 'm' then args[#args + 1] = choose({'true', 'false'}) end
            if parameter == 't' then args[#args + 1] = choose(PIXEL_TYPES) end
            if parameter == 'i' then args[#args + 1] = ref(image(width, height) or 0) end
        end
        local texture = kept('pcall(' .. table.concat(args, ', ') .. ')')
        if not texture then return end
        for _ = 1, pick(3) do run(G.methodText(texture, pick(2) == 1)) end
        G.surround(texture)
        run(G.frameText())
    end

    -- The bridge, the room's screen and its named entities, as a room's script reaches them.
    local function begin()
        bridge = kept('pcall(Project.project_bridge)')
        if not bridge then return end
        screen = kept(bridgeText('room_screen'))
        for _, placed in ipairs(ROOM) do
            local k = kept(bridgeText('room_id', string.format('%q', placed.name)))
            if k then entities[#entities + 1] = {k = k, name = placed.name, x = placed.x, y = placed.y} end
        end
    end

    return moves, begin
end
)lua";

} // namespace KorvFuzz
