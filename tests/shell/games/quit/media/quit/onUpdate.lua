if ticks == 3 then
	debugPrint("quit room running")
end
if quitter.quitting then
	debugPrint("a frame ran after Quit")
	project_bridge():room_scene():addEntity(SceneLabel("sans", "after Quit", 12, 1, 0))
elseif quitter.asked then
	quitter.quitting = true
	project_bridge():Quit()
end
