-- Script objects over the engine's modules. An object is a table whose field "__ptr"
-- holds the engine handle and whose field "__class" names its class. obj:method(...)
-- calls <Module>.<Class>_<method>(handle, ...), looked up through the class and its
-- bases at call time, so a class gains its methods as its module entries land; obj.x
-- reads <Class>_get_x and obj.x = v calls <Class>_set_x. Objects passed as arguments
-- are handed over as their handles; handles coming back are wrapped as objects.

Korvid = {}

-- Class name -> {name, module, base}.
local classes = {}
-- Handle table -> class name, filled from the registry as module tables appear.
local classOfTable = setmetatable({}, {__mode = "k"})

local objectMeta = {}

local function findClassOfTable(handleTable)
	local known = classOfTable[handleTable]
	if known then
		return known
	end
	for key, value in pairs(debug.getregistry()) do
		if type(key) == "string" and type(value) == "table" then
			local className = key:match("^%w+%.(%w+)$")
			if className and classes[className] then
				classOfTable[value] = className
			end
		end
	end
	return classOfTable[handleTable]
end

-- The module function of `member` for the class or its nearest base that has one.
local function lookup(className, member)
	local c = classes[className]
	while c do
		local found = c.module[c.name .. "_" .. member]
		if found then
			return found
		end
		c = classes[c.base]
	end
	return nil
end

-- Wraps a handle as an object of the class its handle table names, or of `className`.
function Korvid.wrap(handle, className)
	if type(handle) ~= "userdata" then
		return handle
	end
	local meta = getmetatable(handle)
	local found = meta and findClassOfTable(meta)
	return setmetatable({__ptr = handle, __class = found or className}, objectMeta)
end

-- The same engine object seen as another class (for handles that arrive without one).
function Korvid.as(object, className)
	assert(classes[className], "unknown class " .. tostring(className))
	return setmetatable({__ptr = object.__ptr, __class = className}, objectMeta)
end

local function unwrapped(...)
	local count = select("#", ...)
	local values = {...}
	for i = 1, count do
		local value = values[i]
		if type(value) == "table" and value.__ptr ~= nil then
			values[i] = value.__ptr
		end
	end
	return unpack(values, 1, count)
end

local function wrapped(...)
	local count = select("#", ...)
	local values = {...}
	for i = 1, count do
		values[i] = Korvid.wrap(values[i])
	end
	return unpack(values, 1, count)
end

-- Calls a module function with objects turned into handles and handles into objects.
function Korvid.call(fn, ...)
	return wrapped(fn(unwrapped(...)))
end

function objectMeta.__index(object, key)
	local className = rawget(object, "__class")
	local method = lookup(className, key)
	if method then
		return function(self, ...)
			return Korvid.call(method, self, ...)
		end
	end
	local getter = lookup(className, "get_" .. key)
	if getter then
		return Korvid.wrap(getter(rawget(object, "__ptr")))
	end
	return nil
end

function objectMeta.__newindex(object, key, value)
	local setter = lookup(rawget(object, "__class"), "set_" .. key)
	if setter then
		Korvid.call(setter, object, value)
	else
		rawset(object, key, value)
	end
end

function objectMeta.__eq(a, b)
	return __are_same_c_class(a.__ptr, b.__ptr)
end

function objectMeta.__tostring(object)
	return (rawget(object, "__class") or "object") .. " " .. tostring(rawget(object, "__ptr"))
end

-- Deletes the engine object through its class's delete entry.
function Korvid.delete(object)
	local c = classes[object.__class]
	local destroy = c and c.module["delete_" .. c.name]
	if destroy then
		destroy(object.__ptr)
	end
end

-- Declares a class of a module with its base; the global of that name constructs objects.
function Korvid.declare(module, name, base)
	classes[name] = {name = name, module = module, base = base}
	local constructor = setmetatable({className = name}, {
		__call = function(_, ...)
			local make = module[name]
			assert(make, name .. " has no constructor")
			local object = Korvid.wrap(make(unwrapped(...)), name)
			if type(object) == "table" then
				rawset(object, "__class", name)
			end
			return object
		end,
		__index = function(_, key)
			return module[name .. "_" .. key]
		end,
	})
	rawset(_G, name, constructor)
	return constructor
end

function Korvid.isClass(name)
	return classes[name] ~= nil
end

-- The classes of the engine module, with their bases.
local engineClasses = {
	{"Color"}, {"Event"}, {"EventHandler"}, {"EventDispatcher", "EventHandler"}, {"InputEvent", "Event"},
	{"Matrix4"}, {"Quaternion"}, {"Rectangle"}, {"String"}, {"Vector2"}, {"Vector3"}, {"Vertex", "Vector3"},
	{"BezierCurve"}, {"BezierPoint"}, {"BinaryObjectReader"}, {"BinaryObjectWriter"}, {"Config"},
	{"ConfigEntry"}, {"Data"}, {"Object"}, {"ObjectEntry"}, {"Perlin"}, {"QuaternionCurve"},
	{"Timer", "EventDispatcher"}, {"TimerManager"}, {"Tween", "EventDispatcher"},
	{"BezierPathTween", "Tween"}, {"QuaternionTween", "Tween"}, {"TweenManager"},
	{"Entity", "EventDispatcher"}, {"Rotation"}, {"Renderer"},
	{"Font"}, {"FontManager"}, {"Image"}, {"Label", "Image"}, {"Material"}, {"MaterialManager"},
	{"Mesh"}, {"Polygon"}, {"Texture"}, {"Sound"}, {"SoundManager"},
	{"Screen", "EventDispatcher"}, {"ScreenManager", "EventDispatcher"}, {"ScreenEvent", "Event"},
	{"ScreenEntity", "Entity"}, {"ScreenMesh", "ScreenEntity"}, {"ScreenShape", "ScreenMesh"},
	{"ScreenImage", "ScreenShape"}, {"ScreenLabel", "ScreenShape"}, {"ScreenSprite", "ScreenShape"},
	{"ScreenCurve", "ScreenShape"}, {"ScreenLine", "ScreenMesh"}, {"ScreenSound", "ScreenEntity"},
	{"ScreenSoundListener", "ScreenEntity"}, {"SpriteAnimation"},
	{"Core", "EventDispatcher"}, {"CoreInput", "EventDispatcher"}, {"CoreServices", "EventDispatcher"},
	{"Threaded", "EventDispatcher"}, {"KorvidModule"}, {"KorvidShaderModule", "KorvidModule"},
	{"Resource"}, {"ResourceManager"}, {"SceneManager"},
}

for _, entry in ipairs(engineClasses) do
	Korvid.declare(Korvcore, entry[1], entry[2])
end

return Korvid
