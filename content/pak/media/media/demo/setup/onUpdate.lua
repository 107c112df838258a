-- Runs every frame: counts the frames the room has run.
demo.frames = demo.frames + 1
