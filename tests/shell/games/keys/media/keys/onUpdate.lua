collectgarbage()
if ticks == 3 then
	debugPrint("keys room running")
end
