-- Plain classes for game scripts: local Door = class(Base); function Door:init(...) end;
-- Door(...) makes an object and calls init; methods not found look in the base.
function class(base)
	local c = {}
	c.__index = c
	if base then
		setmetatable(c, {__index = base, __call = function(cls, ...) return cls.new(...) end})
	else
		setmetatable(c, {__call = function(cls, ...) return cls.new(...) end})
	end
	c.base = base
	function c.new(...)
		local object = setmetatable({}, c)
		if c.init then
			object:init(...)
		end
		return object
	end
	function c.is_a(object, other)
		local current = getmetatable(object)
		while current do
			if current == other then
				return true
			end
			current = current.base
		end
		return false
	end
	return c
end
