#pragma once

// The Lua of the lifetimes mode's own moves, for programs that run in a room of the game shell
// (ShellHost). Run after the prelude, it defines roomMoves(G): given the generator's helpers,
// it answers the moves by name and a function that, at the program's start, takes the bridge,
// the room's screen and its named entities (the host's ROOM) into the objects. The moves:
//   collide  registers a collision function on a room entity (the bridge's
//            register_room_onCollision) whose statements delete or take out the pair of its
//            contact (room_a, room_b) or other entities, register again, reload the room,
//            quit, click, press keys, move bodies, collect; frames deliver the contacts
//   click    the same for a click function, and clicks the entity
//   forward  a handler that passes the event it was handed on (dispatchEvent,
//            dispatchEventNoDelete) to dispatchers, among them the notice of its dispatcher's
//            end and contacts of the room's screen, then makes the dispatcher deliver
//   nest     a handler that registers itself again and makes its dispatcher deliver again
//            inside its own delivery
//   quit     the bridge's Quit, then frames (the program goes on)
//   shade    a parameter of a fixed shader's binding over a place of any kind (vectors, a
//            colour, bytes of a kernel or of pixels), written and read as every kind, also
//            after its place ended
//   npot     a texture of odd sides, with or without mipmaps, used and drawn
namespace KorvFuzz {

extern const char* const SCRIPT_ROOM_MOVES;

} // namespace KorvFuzz
