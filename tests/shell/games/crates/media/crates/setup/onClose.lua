-- The room's screen and everything on it go with the room; the script keeps nothing else.
debugPrint("Crate room closed with score " .. crates.score)
