-- What the script kept goes with it; what its listeners deleted went already.
for _, object in ipairs({gadgets.own, gadgets.menus, gadgets.combo, gadgets.closer, gadgets.chooser}) do
	Korvid.delete(object)
end
debugPrint("Gadgets closed after " .. gadgets.closes .. " closes")
