-- Runs when the room dies (F4 in debug mode reloads it).
debugPrint("Demo room closed after " .. demo.frames .. " frames")
