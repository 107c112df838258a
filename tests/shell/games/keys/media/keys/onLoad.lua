-- A keyboard listener kept referenced, as the README writes it; the collector runs every frame.
local input = project_bridge():coreServices():getCore():getInput()
keys = {}
function keys:handleEvent(event)
	debugPrint("game heard key " .. event.key)
end
keys.handler = EventHandler(keys)
input:addEventListener(keys.handler, EVENT.KEYDOWN)
