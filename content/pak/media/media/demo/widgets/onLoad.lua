-- A small widget panel through the module UI: a window holding a button, a check box and a
-- slider over the room's screen. The panel's listener says what the widgets report.
local panel = UIWindow("Widgets", 200, 100)
-- Below the drawing's help lines, whose second ends at 124 of its 600 units of height.
panel:setPosition(40, math.floor(surface_height * 135 / 600))
local button = UIButton("Ring", 80)
button:setPosition(12, 34)
local sound = UICheckBox("Sound", true)
sound:setPosition(110, 38)
local volume = UIHSlider(0, 100, 176)
volume:setPosition(12, 84)
volume:setSliderValue(50)

local widgets = {panel = panel, button = button, sound = sound, volume = volume, clicks = 0}
function widgets:handleEvent(event)
	local source = event:getDispatcher()
	if Korvid.same(source, self.button) then
		self.clicks = self.clicks + 1
		debugPrint("The panel's button was clicked " .. self.clicks .. " times")
	elseif Korvid.same(source, self.sound) then
		debugPrint("Sound " .. (self.sound:isChecked() and "on" or "off"))
	end
end
widgets.__ptr = Korvcore.EventHandler(widgets)
button:addEventListener(widgets, 2560)
sound:addEventListener(widgets, 2564)

for _, part in ipairs({button, sound, volume}) do
	panel:addChild(part)
end
project_bridge():room_screen():addChild(panel)
panel:showWindow()
demo.widgets = widgets
debugPrint("The widget panel shows a button, a check box and a slider")
