#pragma once

#include "KorvString.h"

#include <cstdint>

namespace Korvid {

// One parameter that a shader description declares for a program. Copies share the
// value objects, which nothing frees.
struct ProgramParam {
    String name;
    String typeName;
    String valueText;
    // Fed by the renderer rather than by the material.
    bool isAuto = false;
    int32_t autoID = 0;
    void* defaultData = nullptr;
    void* minData = nullptr;
    void* maxData = nullptr;
    int32_t paramType = 0;
};

} // namespace Korvid
