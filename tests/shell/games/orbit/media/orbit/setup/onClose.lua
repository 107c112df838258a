-- The scene and the screen go with the room; the widgets and their listener are the script's.
for _, part in ipairs({orbit.name, orbit.paint, orbit.panel, orbit.painter}) do
	Korvid.delete(part)
end
debugPrint("Orbit closed after " .. orbit.paints .. " paints")
