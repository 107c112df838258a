-- One step of the game a frame.
breakout.frames = breakout.frames + 1
if breakout.frames == 3 then
	debugPrint("Breakout running")
end

local slide = breakout.slide
breakout.title:setPosition(slide.x, slide.y)
if breakout.tween:isComplete() and not breakout.titleIn then
	breakout.titleIn = true
	debugPrint("The title slid in to " .. slide.x)
end

if breakout.timer:hasElapsed() then
	breakout.seconds = breakout.seconds + 1
	debugPrint("Timer: " .. breakout.seconds .. " seconds")
end

local ball = breakout.ball
ball.x, ball.y = ball.x + ball.vx, ball.y + ball.vy
if ball.x < 16 or ball.x > surface_width - 16 then
	ball.vx = -ball.vx
end
if ball.y < 16 or ball.y > 362 then
	ball.vy = -ball.vy
end
for i, brick in ipairs(breakout.bricks) do
	if brick.visible and brick:hitTest(ball.x, ball.y) then
		brick.visible = false
		ball.vy = -ball.vy
		breakout.broken = breakout.broken + 1
		debugPrint("Brick " .. i .. " broken")
	end
end
ball.sprite:setPosition(ball.x, ball.y)
