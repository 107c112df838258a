#include "RoomFixture.h"

#include "KorvCoreInput.h"
#include "program.h"
#include "room.h"

#include <sstream>

namespace KorvTest {

RoomFixture::RoomFixture()
{
    startConsole(false, 1280, 720);
}

room_auto* RoomFixture::loadRoom(const std::string& fileList)
{
    auto* room = new room_auto(fileList, false);
    room->insert();
    frame();
    return room;
}

void RoomFixture::frame()
{
    ++ticks;
    run_automata();
}

void RoomFixture::mouseButton(double x, double y, bool down)
{
    core.getInput()->setMousePosition(static_cast<int32_t>(x), static_cast<int32_t>(y), 0);
    core.getInput()->setMouseButtonState(Korvid::MOUSE_BUTTON1, down, 0);
}

void RoomFixture::click(double downX, double downY, double upX, double upY)
{
    mouseButton(downX, downY, true);
    mouseButton(upX, upY, false);
}

RoomFixture::Lines RoomFixture::logLines() const
{
    Lines lines;
    std::istringstream text(logText());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

RoomFixture::Lines RoomFixture::logLinesStartingWith(const std::string& prefix) const
{
    Lines matching;
    for (const std::string& line : logLines()) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(line);
    }
    return matching;
}

Korvid::Entity* RoomFixture::named(const std::string& name)
{
    room_auto* room = room_auto::singleton();
    if (!room)
        return nullptr;
    for (const auto& entry : room->nameMap) {
        if (entry.second == name)
            return entry.first;
    }
    return nullptr;
}

std::string RoomFixture::drawing(const std::string& body, const std::string& rootAttributes)
{
    return "<svg width=\"1280\" height=\"720\" " + rootAttributes + ">" + body + "</svg>";
}

} // namespace KorvTest
