#pragma once

#include "KorvScriptHost.h"

#include <memory>

class KorvidTemplateApp;

namespace Korvid {
class KorvidView;
} // namespace Korvid

namespace KorvFuzz {

class ClockedCore;

// The game shell around one room, as it runs a game's scripts: the window "TANSEL" and its core
// with the GL renderer, the console's interpreter (where the room's collision and click
// functions run, so programs run there too) and a room whose physics screen holds a floor, a
// stack of crates on it, a pebble falling on the stack, balls that keep bouncing and a sensor,
// so contacts between bodies are delivered from the first frame on, and a floater to click. The global ROOM lists the
// entities the room lets scripts find by name (with the bridge's room_id; the floor and the sensor are static, and
// reach programs as the other of a contact) as {name, x, y}: a point inside each at the start,
// where a click reaches it. A frame is the shell's: the clock advances, one window message is
// taken and the application's update runs (the automata, then the core's frame). The bridge's
// Quit closes the window as in the shell; later frames run the automata while the core stands.
// A frame asked for inside a frame does nothing (scripts cannot run the frame loop), and so do
// a program's frames after its first thousand.
class ShellHost : public ScriptHost {
public:
    // Writes the room and a stub class library into the working folder, which it mounts.
    ShellHost();
    // Deletes the automata (the console first, which closes the interpreter), the core, then
    // the window unless it was closed; drops the messages left.
    ~ShellHost() override;

    lua_State* state() const override { return L; }
    void frame(uint32_t milliseconds) override;

private:
    std::unique_ptr<Korvid::KorvidView> view;
    std::unique_ptr<ClockedCore> core;
    std::unique_ptr<KorvidTemplateApp> app;
    lua_State* L = nullptr;
    bool framing = false;
    int framesLeft;
};

} // namespace KorvFuzz
