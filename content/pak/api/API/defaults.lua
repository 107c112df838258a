-- What every game script can count on: the event entry of the engine, the layout
-- defaults and a few short names.

-- The engine delivers an event for a script object here: the object's handleEvent
-- method, when it has one, gets the event, an object of its own class.
function __handleEvent(object, event)
	if type(object) == "table" and object.handleEvent then
		object:handleEvent(event)
	end
end

-- Layout globals the start-up sets after the library loads; sane values until then.
surface_width = surface_width or 1280
surface_height = surface_height or 800
scale = scale or 1

-- Key codes scripts compare against.
KEY = {
	BACKSPACE = 8, TAB = 9, RETURN = 13, ESCAPE = 27, SPACE = 32,
	UP = 273, DOWN = 274, RIGHT = 275, LEFT = 276,
	F1 = 282, F2 = 283, F3 = 284, F4 = 285, F8 = 289,
}

-- Event codes scripts compare against: a timer's trigger, the end of a tween or animation,
-- changes and cancels; input; 2D contacts; widgets; tree nodes (a tree's selection reaches its
-- root node on the press and again on the release).
EVENT = {
	TRIGGER = 0, COMPLETE = 256, CHANGE = 257, CANCEL = 258,
	MOUSEDOWN = 1024, MOUSEUP = 1025, MOUSEMOVE = 1026, KEYDOWN = 1037, KEYUP = 1038,
	CONTACT = 2048, CONTACT_END = 2049,
	UI_CLICK = 2560, UI_CLOSE = 2561, UI_OK = 2562, UI_CANCEL = 2563, UI_CHANGE = 2564,
	TREE_NEED_REFRESH = 2816, TREE_SELECTED = 2817, TREE_EXECUTED = 2818, TREE_DRAG_STARTED = 2819,
}
