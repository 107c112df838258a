-- Takes the widget panel down before the room's screen goes: deleting a widget takes it out
-- of its parent first.
local widgets = demo.widgets
for _, part in ipairs({widgets.button, widgets.sound, widgets.volume, widgets.panel}) do
	Korvid.delete(part)
end
Korvcore.delete_EventHandler(widgets.__ptr)
