-- Runs once the whole room has loaded.
demo = {frames = 0, rings = 0, landed = false}
debugPrint("Demo room loaded")
