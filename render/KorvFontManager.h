#pragma once

#include "KorvBase.h"

namespace Korvid {

// The registry of fonts by name.
class FontManager : public KorvBase {
public:
    FontManager() = default;
    virtual ~FontManager() = default;
};

} // namespace Korvid
