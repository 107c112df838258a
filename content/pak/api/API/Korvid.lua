-- Script objects over the engine's modules.
--
-- Every class has one method table: the module entries <Class>_<name> of the class and of
-- its bases, as name -> entry. The engine keeps these tables in the registry table
-- "Korvid.methods" and gives each to the handles of its class, so whatever an entry returns
-- is already an object of its class, and h:setPosition(x, y) calls the entry itself.
--
-- A constructor (the global named after the class) makes an object table {__ptr = handle}
-- to which a game script may add its own fields; its methods are the same entries, and
-- obj.x reads <Class>_get_x, obj.x = v calls <Class>_set_x. Handles read and write those
-- fields too, and answer h.__ptr with themselves, so a result serves wherever an object
-- table does. Entries take object tables wherever they take handles.

Korvid = {}

local registry = debug.getregistry()

-- The host names the class of a handle; a host without that leaves the classes the library
-- was told.
local classNameOf = __class_name or function()
	return nil
end

-- Class name -> {name, module, base, methods, getters, setters, objectMeta}.
local classes = {}

-- The method table the engine gives to handles of the class, made here if it has none yet.
local function sharedMethodTable(name)
	local all = registry["Korvid.methods"]
	if not all then
		all = {}
		registry["Korvid.methods"] = all
	end
	local methods = all[name]
	if not methods then
		methods = {}
		all[name] = methods
	end
	return methods
end

-- Calls fn(...) protected and gives its first result. A failure is raised again at the
-- script line `level` frames up (2: the caller of the function calling this), with
-- `blamed` in place of the unnamed entry. Callers must not tail-call it.
local function protectedCall(level, blamed, fn, ...)
	local ok, result = pcall(fn, ...)
	if not ok then
		error(tostring(result):gsub("bad argument #(%d+) to '%?'", blamed, 1), level + 1)
	end
	return result
end

local function entryBlame(name)
	return "bad argument #%1 to '" .. name .. "'"
end

local function fieldBlame(field)
	return "bad value for '" .. field .. "'"
end

local function makeObjectMeta(c)
	local methods, getters, setters = c.methods, c.getters, c.setters
	return {
		__index = function(object, key)
			local method = methods[key]
			if method ~= nil then
				return method
			end
			local getter = getters[key]
			if getter then
				return (protectedCall(2, fieldBlame(key), getter, object))
			end
			-- An object table holds its handle in __ptr; a handle stands for itself.
			if key == "__ptr" and type(object) == "userdata" then
				return object
			end
			return nil
		end,
		__newindex = function(object, key, value)
			local setter = setters[key]
			if setter then
				protectedCall(2, fieldBlame(key), setter, object, value)
			elseif type(object) == "table" then
				rawset(object, key, value)
			else
				error(c.name .. " has no field '" .. tostring(key) .. "'", 2)
			end
		end,
		__eq = function(a, b)
			return __are_same_c_class(rawget(a, "__ptr"), rawget(b, "__ptr"))
		end,
		__tostring = function(object)
			return c.name .. " " .. tostring(rawget(object, "__ptr"))
		end,
	}
end

local function handleOf(value)
	return type(value) == "table" and rawget(value, "__ptr") or value
end

-- An object table for the handle, of the handle's own class (or `className` when the
-- handle names none the library knows).
function Korvid.wrap(handle, className)
	if type(handle) ~= "userdata" then
		return handle
	end
	local c = classes[classNameOf(handle)] or classes[className]
	assert(c, "unknown class " .. tostring(className))
	return setmetatable({__ptr = handle}, c.objectMeta)
end

-- The same engine object as an object table of another class.
function Korvid.as(object, className)
	local c = classes[className]
	assert(c, "unknown class " .. tostring(className))
	return setmetatable({__ptr = handleOf(object)}, c.objectMeta)
end

-- The script class name of an object or handle, or nil.
function Korvid.classOf(object)
	return classNameOf(object)
end

-- Whether two objects or handles stand for the same engine object; == compares only
-- objects with objects, and handles by identity (two handles of one object may differ).
function Korvid.same(a, b)
	a, b = handleOf(a), handleOf(b)
	return type(a) == "userdata" and type(b) == "userdata" and __are_same_c_class(a, b)
end

function Korvid.isClass(name)
	return classes[name] ~= nil
end

-- Deletes the engine object through the delete entry of its class or nearest base.
function Korvid.delete(object)
	local c = classes[classNameOf(object)]
	while c do
		local destroy = c.module["delete_" .. c.name]
		if destroy then
			protectedCall(2, entryBlame("delete_" .. c.name), destroy, object)
			return
		end
		c = classes[c.base]
	end
end

-- The global of the class's name: calling it constructs an object table.
local function makeConstructor(c)
	local name, module = c.name, c.module
	return setmetatable({className = name}, {
		__call = function(_, ...)
			local make = module[name]
			if not make then
				error(name .. " has no constructor", 2)
			end
			return Korvid.wrap(protectedCall(2, entryBlame(name), make, ...), name)
		end,
		__index = function(_, key)
			return module[name .. "_" .. key]
		end,
	})
end

-- The class an entry name belongs to: the longest class name of `own` it starts with,
-- followed by "_", and the rest of the name; nil for constructors, deletes and the like.
local function entryOwner(entryName, own)
	local owner, member
	for at in entryName:gmatch("()_") do
		local prefix = entryName:sub(1, at - 1)
		if own[prefix] then
			owner, member = prefix, entryName:sub(at + 1)
		end
	end
	return owner, member
end

-- The module's entries of each class of the list, by class and member name.
local function entriesByClass(module, list)
	local own = {}
	for _, row in ipairs(list) do
		own[row[1]] = {}
	end
	for entryName, entry in pairs(module) do
		if type(entryName) == "string" and type(entry) == "function" then
			local owner, member = entryOwner(entryName, own)
			if owner then
				own[owner][member] = entry
			end
		end
	end
	return own
end

local function addEntry(c, member, entry)
	c.methods[member] = entry
	local field = member:match("^get_(.+)$")
	if field then
		c.getters[field] = entry
	end
	field = member:match("^set_(.+)$")
	if field then
		c.setters[field] = entry
	end
end

-- The name under which a module is loaded.
local function moduleName(module)
	for name, loaded in pairs(package.loaded) do
		if loaded == module then
			return name
		end
	end
end

-- Handles index as objects do (fields, and __ptr giving the handle itself): the class's
-- handle table (which borrowed handles follow) indexes through the object table's functions.
local function giveHandlesProperties(c)
	local handleTable = registry[tostring(moduleName(c.module)) .. "." .. c.name]
	if type(handleTable) == "table" then
		handleTable.__index = c.objectMeta.__index
		handleTable.__newindex = c.objectMeta.__newindex
	end
end

-- A class whose method table holds what its base has, then its own entries.
local function defineClass(module, name, base, entries)
	local baseClass = classes[base]
	if base and not baseClass then
		error("class " .. name .. " declared before its base " .. base, 3)
	end
	local c = {name = name, module = module, base = base, methods = sharedMethodTable(name), getters = {}, setters = {}}
	if baseClass then
		for member, entry in pairs(baseClass.methods) do
			addEntry(c, member, entry)
		end
	end
	for member, entry in pairs(entries) do
		addEntry(c, member, entry)
	end
	c.objectMeta = makeObjectMeta(c)
	classes[name] = c
	rawset(_G, name, makeConstructor(c))
	giveHandlesProperties(c)
end

-- Declares the classes of a module (its table, or the name it was opened under), each row
-- {name, base} after the row of its base.
function Korvid.declareModule(module, list)
	if type(module) == "string" then
		local name = module
		module = package.loaded[name]
		if type(module) ~= "table" then
			error("the module " .. name .. " is not opened by this host", 2)
		end
	end
	local own = entriesByClass(module, list)
	for _, row in ipairs(list) do
		defineClass(module, row[1], row[2], own[row[1]])
	end
end

function Korvid.declare(module, name, base)
	Korvid.declareModule(module, {{name, base}})
end

return Korvid
