-- The room's screen takes its entities with it, and the input forgets its listeners. What
-- the script made besides is deleted here rather than whenever the collector comes by: the
-- sprite is taken off the screen first.
local bridge = project_bridge()
bridge:room_screen():removeChild(breakout.ball.sprite)
for _, made in ipairs({breakout.ball.sprite, breakout.tween, breakout.timer, breakout.click, breakout.keys}) do
	Korvid.delete(made)
end
debugPrint("Breakout closed after " .. breakout.moves .. " moves")
