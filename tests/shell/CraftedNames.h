#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names made to share the interpreter's hash chains, as a file made to slow a game down holds them.
namespace KorvTest {

// The bytes of a string of `length` bytes that Lua 5.1's hash reads (`read`) or skips.
std::vector<size_t> hashedBytes(size_t length, bool read);

// `count` names of `length` bytes (32 at least) of `fill` that differ in a counter of letters
// written into bytes Lua's hash skips, the first ones or (`late`) the last: names sharing one hash,
// whose compares read few of their bytes or nearly all. With `spread`, the counter goes into
// bytes the hash reads instead, and the names spread over the chains.
std::vector<std::string> namesOfOneShape(size_t count, size_t length, bool late, char fill = 'x', bool spread = false);

// The XML text of a saved table whose `list` holds the texts, which must need no escaping.
std::string listXml(const std::vector<std::string>& texts);

// The XML text of a saved table of `count` number keys that Lua 5.1 places in one slot of a table
// of any size: doubles whose two halves add up to one sum.
std::string numberKeysOfOneSlot(size_t count);

} // namespace KorvTest
