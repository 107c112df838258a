-- Says once that the frame loop ticks the room's automaton.
local project = demo.project
if not project.reported and project.ticker.frame >= 3 then
	project.reported = true
	debugPrint("The frame loop ticked the demo automaton " .. project.ticker.frame .. " times")
end
