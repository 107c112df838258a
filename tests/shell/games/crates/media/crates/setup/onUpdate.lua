crates.frames = (crates.frames or 0) + 1
if crates.frames == 3 then
	debugPrint("Crate room running")
end
