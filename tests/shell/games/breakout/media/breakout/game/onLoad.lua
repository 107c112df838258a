-- Breakout on a plain screen: Left and Right move the paddle (with a click of sound), the
-- ball is an animated sprite that breaks the bricks, the title slides in on a tween and a
-- timer counts the seconds.
local bridge = project_bridge()
local screen = bridge:room_screen()
breakout = {frames = 0, seconds = 0, broken = 0, moves = 0}

local paddle = ScreenShape(1, 120, 16)
paddle:setColor(0, 1, 0, 1)
paddle.at = 320
paddle:setPosition(paddle.at, 370)
screen:addChild(paddle)
breakout.paddle = paddle

breakout.bricks = {}
for i = 1, 8 do
	local brick = ScreenShape(1, 64, 20)
	brick:setColor(1, 0.5, 0, 1)
	brick:setPosition(40 + (i - 1) * 80, 80)
	screen:addChild(brick)
	breakout.bricks[i] = brick
end

local ball = ScreenSprite("media/breakout/ball.xml")
ball:playAnimation("spin", 0, false)
screen:addChild(ball)
breakout.ball = {sprite = ball, x = 320, y = 300, vx = 3, vy = -3}

breakout.title = ScreenLabel("BREAKOUT", 32)
screen:addChild(breakout.title)
breakout.slide = Vector3(-200, 12, 0)
breakout.tween = Tween(breakout.slide, 0, -200, 240, 0.3)

breakout.timer = Timer(false, 1000)
breakout.click = Sound("default/default.wav")

-- Keys come as events from the core's input, to a table with a handleEvent method.
local keys = {}
function keys:handleEvent(event)
	local step = ({[KEY.LEFT] = -40, [KEY.RIGHT] = 40})[event:keyCode()]
	if not step then
		return
	end
	local paddle = breakout.paddle
	paddle.at = clamp(paddle.at + step, 60, surface_width - 60)
	paddle:setPosition(paddle.at, 370)
	breakout.click:Play(false)
	breakout.moves = breakout.moves + 1
	debugPrint("Paddle at " .. paddle.at .. " after " .. breakout.moves .. " moves, sound "
		.. (breakout.click:isPlaying() and "playing" or "silent"))
end
breakout.keys = EventHandler(keys)
bridge:coreServices():getCore():getInput():addEventListener(breakout.keys, EVENT.KEYDOWN)

debugPrint("Breakout loaded")
