-- A key asks the game to quit; the frame that asks calls Quit, and a frame after it would
-- make a label of the room's scene.
local input = project_bridge():coreServices():getCore():getInput()
quitter = {asked = false, quitting = false}
function quitter:handleEvent(event)
	self.asked = true
end
quitter.handler = EventHandler(quitter)
input:addEventListener(quitter.handler, EVENT.KEYDOWN)
