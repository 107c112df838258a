#pragma once

#include "ShellTestFixture.h"

#include <string>
#include <vector>

class room_auto;

namespace Korvid {
class Entity;
} // namespace Korvid

namespace KorvTest {

// A shell with its console, in which rooms are made from content files. The window is
// 1280 x 720, so drawings of that size keep their coordinates. Scripts reach into the
// current room the way the script bridge does through set_click(name, text),
// forget(name), delete_entity(name), rebirth_room() and bail_room().
class RoomFixture : public ShellFixture {
protected:
    using Lines = std::vector<std::string>;

    RoomFixture();

    // Makes and inserts a room of the list, then runs one frame so that it hears input.
    room_auto* loadRoom(const std::string& fileList);
    // One frame of the shell: `ticks` + 1 and the automaton pass.
    void frame();
    // A press and a release of the left button, each at its own position.
    void click(double x, double y) { click(x, y, x, y); }
    void click(double downX, double downY, double upX, double upY);
    void mouseButton(double x, double y, bool down);
    // The log's lines, without the line ends.
    Lines logLines() const;
    // The lines of the log that begin with the prefix.
    Lines logLinesStartingWith(const std::string& prefix) const;

public:
    // The entity the current room names so, or null.
    static Korvid::Entity* named(const std::string& name);

protected:
    // An svg document of the window's size around the body.
    static std::string drawing(const std::string& body, const std::string& rootAttributes = "");
};

} // namespace KorvTest
