-- Says once when the combo box's menu has been open for two frames, so that it takes clicks.
if not gadgets.menuShown and gadgets.menus and gadgets.menus:getNumChildren() > 0 then
	gadgets.menuFrames = (gadgets.menuFrames or 0) + 1
	if gadgets.menuFrames == 2 then
		gadgets.menuShown = true
		debugPrint("The menu is open")
	end
end
