-- The game shell through the module Project: the bridge lists the room's named objects, an
-- echo draws the bell a second time, upside down, as its reflection, and an automaton of the
-- frame loop counts frames beside the room.
local bridge = project_bridge()
local names = bridge:room_objs()
debugPrint("The bridge finds " .. names:size() .. " named objects in the demo room")
Korvid.delete(names)

-- The reflection hangs from the bell's lower edge, wherever the window's size puts it.
local bell = Korvid.as(bridge:room_id("bell"), "ScreenEntity")
local bellBottom = bell:getPosition().y + bell:getHeight() / 2
local reflection = ScreenEcho(bell)
reflection:setPosition(0, 2 * bellBottom)
reflection:setScale(1, -1)
bridge:room_screen():addChild(reflection)

local ticker = automaton()
ticker:insert()
demo.project = {bridge = bridge, reflection = reflection, ticker = ticker}
