#pragma once

#include "KorvKeys.h"

#include <cstdint>

namespace Korvid {

// The platform core's key table: turns the virtual-key code of a key message into
// a KorvKEY. Keys the table does not know give KEY_UNKNOWN.
class KeyMap {
public:
    static constexpr uint32_t SIZE = 1024;

    KeyMap();

    // Clears the table and fills every known virtual key.
    void initKeymap();

    // The KorvKEY of a key message. Control and Alt, which the platform reports
    // without side, are told apart by the extended-key flag of lParam.
    KorvKEY mapKey(int32_t lParam, uint32_t virtualKey) const;

    int32_t keyMap[SIZE];

private:
    void mapRange(uint32_t firstVirtualKey, uint32_t lastVirtualKey, KorvKEY firstKey);
};

} // namespace Korvid
