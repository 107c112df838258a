-- A lit sphere in the room's 3D scene with a particle beside it, and a window of widgets
-- over it: type a colour's name and press Paint.
local bridge = project_bridge()
local scene = bridge:room_scene()
orbit = {paints = 0}

scene.ambientColor = Color(0.3, 0.3, 0.3, 1)
local sphere = ScenePrimitive(2, 1, 32, 32)
sphere:setPosition(-1.8, 0, -6)
sphere:setMaterialByName("LitDiffuse")
scene:addEntity(sphere)
local light = SceneLight(0, scene, 1, 1, 0, 0)
light:setPosition(-6, 0, -3)
scene:addLight(light)
orbit.sphere = sphere

local still = Vector3(0, 0, 0)
local emitter = SceneParticleEmitter("Particle", 0, 0, 100, 1, still, still, still, still)
emitter:setPosition(2, -1, -5)
scene:addEntity(emitter)
local particles = emitter:getEmitter()
particles.particleSize = 2
particles.rotationSpeed = 0
particles:Trigger()

local panel = UIWindow("Paint", 220, 80)
panel:setPosition(20, 250)
local name = UITextInput(false, 110, 12)
name:setPosition(12, 40)
local paint = UIButton("Paint", 70)
paint:setPosition(136, 36)
panel:addChild(name)
panel:addChild(paint)
bridge:room_screen():addChild(panel)
panel:showWindow()
orbit.panel, orbit.name, orbit.paint = panel, name, paint

local colours = {red = {1, 0, 0}, green = {0, 1, 0}, blue = {0, 0, 1}}
local painter = {}
function painter:handleEvent()
	local chosen = orbit.name:getText()
	local colour = colours[chosen]
	if colour then
		orbit.sphere:setColor(colour[1], colour[2], colour[3], 1)
	end
	orbit.paints = orbit.paints + 1
	debugPrint("Painted " .. chosen .. " (" .. orbit.paints .. ")")
end
orbit.painter = EventHandler(painter)
paint:addEventListener(orbit.painter, EVENT.UI_CLICK)
debugPrint("Orbit loaded")
