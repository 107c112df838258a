#pragma once

#include <cstddef>

namespace Korvid {

// The unsigned value of sizeof(Unsigned) bytes stored least significant first, whatever
// the host's byte order.
template <typename Unsigned>
Unsigned readLittleEndian(const unsigned char* bytes)
{
    Unsigned value = 0;
    for (size_t i = sizeof(Unsigned); i-- > 0;)
        value = static_cast<Unsigned>(value << 8 | bytes[i]);
    return value;
}

} // namespace Korvid
