-- Widgets whose own listeners delete what they stand on: a panel on a screen of the script's own
-- that deletes what it holds, whose Close button deletes that screen, and a combo box whose choice
-- deletes the box and its menu holder. First a button whose caption the script deleted: the button
-- does without it.
local bridge = project_bridge()
local room = bridge:room_screen()
gadgets = {closes = 0}

local bare = UIButton("Go", 80)
Korvid.delete(bare:getChildAtIndex(2))
debugPrint("The bare button holds " .. bare:getNumChildren() .. " parts")
Korvid.delete(bare)

local own = Screen()
own.rootEntity.ownsChildren = true
local panel = UIWindow("Panel", 200, 100)
panel:setPosition(40, 40)
own:addChild(panel)
panel.ownsChildren = true
panel:showWindow()
local close = UIButton("Close", 80)
close:setPosition(20, 40)
panel:addChild(close)
local closer = {}
function closer:handleEvent()
	gadgets.closes = gadgets.closes + 1
	Korvid.delete(gadgets.own)
	debugPrint("The panel's screen went from its button (" .. gadgets.closes .. ")")
end
gadgets.own, gadgets.closer = own, EventHandler(closer)
close:addEventListener(gadgets.closer, EVENT.UI_CLICK)

local menus = UIGlobalMenu()
room:addChild(menus)
local combo = UIComboBox(menus, 150)
combo:setPosition(300, 200)
room:addChild(combo)
for _, colour in ipairs({"Red", "Green", "Blue"}) do
	combo:addComboItem(colour)
end
local chooser = {}
function chooser:handleEvent()
	local chosen = gadgets.combo:getSelectedItem().label
	Korvid.delete(gadgets.menus)
	Korvid.delete(gadgets.combo)
	debugPrint("Chose " .. chosen .. "; the box and its menu holder went")
end
gadgets.menus, gadgets.combo, gadgets.chooser = menus, combo, EventHandler(chooser)
combo:addEventListener(gadgets.chooser, EVENT.UI_CHANGE)

-- The widgets are held by their screens only from here on.
collectgarbage("collect")
debugPrint("Gadgets loaded")
