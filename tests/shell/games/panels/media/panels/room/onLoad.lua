-- Widgets and a sprite on the room's screen, made in place or kept in locals only: the
-- collector comes by at once and every frame, and the containers go on using what they hold.
local screen = project_bridge():room_screen()

local window = UIWindow("Held", 220, 160)
window:setPosition(20, 20)
screen:addChild(window)
local parts = window:getNumChildren()
window:addChild(UIButton("Go", 80))

local sizer = UIVSizer(200, 120, 40, true)
sizer:setPosition(260, 20)
sizer:addTopChild(UIElement())
sizer:addBottomChild(UIVSizer(100, 60, 20, true))
screen:addChild(sizer)

local content = UIElement()
content:Resize(400, 400)
local scroller = UIScrollContainer(content, true, true, 120, 100)
scroller:setPosition(480, 20)
screen:addChild(scroller)

local dot = ScreenSprite("media/panels/dot.xml")
dot:playAnimation("spin", 0, false)
dot:setPosition(320, 300)
screen:addChild(dot)
screen:addChild(ScreenLabel("held", 24))

-- Only numbers outlive this chunk.
panels = {parts = parts, frames = 0}
collectgarbage("collect")
debugPrint("Panels loaded")
