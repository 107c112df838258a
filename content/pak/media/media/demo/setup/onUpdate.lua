-- Runs every frame: counts the frames the room has run, and says once that frames are
-- on the screen (the first update runs before the first frame is drawn).
demo.frames = demo.frames + 1
if demo.frames == 3 then
	debugPrint("Demo room running")
end
