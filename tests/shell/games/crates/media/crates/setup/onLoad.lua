-- The crate room: clicking the crate scores, the ball reports what it lands on, and the
-- best score is kept in the save file from one run (or reload) to the next.
local bridge = project_bridge()

local saved = bridge:loadTableFromFile("save.xml")
crates = {bridge = bridge, score = 0, rings = 0, best = saved and tonumber(saved.priority) or 0}

-- An object table of the room's crate, with a field of the script's own.
crates.crate = Korvid.wrap(bridge:room_id("crate"))
crates.crate.clicks = 0
bridge:register_room_onClick(crates.crate, function()
	if not oc_down then
		return
	end
	local crate = crates.crate
	crate.clicks = crate.clicks + 1
	crates.score = crates.score + 10
	bridge:set_saved_level(crates.score)
	crates.label:setText("Score " .. crates.score)
	debugPrint("Crate clicked " .. crate.clicks .. " times, score " .. crates.score)
end)

-- The ball as the bridge returns it: a handle with the methods of its class.
local ball = bridge:room_id("ball")
crates.names = {[bridge:bindingId(ball)] = "ball"}
bridge:register_room_onCollision(ball, function()
	if not crates.landed then
		crates.landed = true
		debugPrint("The " .. crates.names[bridge:bindingId(ball)] .. " landed on the " .. bridge:room_name(bridge:room_b()))
	end
end)

-- Things the script draws itself: a yellow marker and the score.
local screen = bridge:room_screen()
crates.marker = ScreenShape(1, 80, 80)
crates.marker:setColor(1, 1, 0, 1)
crates.marker:setPosition(560, 320)
screen:addChild(crates.marker)
crates.label = ScreenLabel("Score 0", 24)
crates.label:setPosition(20, 20)
screen:addChild(crates.label)

debugPrint("Crate room loaded, best score " .. crates.best)
