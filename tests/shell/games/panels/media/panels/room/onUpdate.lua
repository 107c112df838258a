-- Every frame the collector runs; on the third the script reaches the containers through the
-- screen alone, lays them out again and reports what they hold.
collectgarbage("collect")
panels.frames = panels.frames + 1
if panels.frames == 3 then
	local root = project_bridge():room_screen().rootEntity
	local window, sizer, scroller = root:getChildAtIndex(0), root:getChildAtIndex(1), root:getChildAtIndex(2)
	sizer:Resize(180, 100)
	scroller:Resize(100, 80)
	debugPrint("Panels hold " .. root:getNumChildren() .. " entities, the window its button: "
		.. tostring(window:getNumChildren() == panels.parts + 1))
end
