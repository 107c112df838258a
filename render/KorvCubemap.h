#pragma once

#include "KorvResource.h"

namespace Korvid {

class Texture;

// A six-face cube texture resource. The engine side is only a typed, named handle:
// the faces are read when the renderer's cube map is made and not kept.
class Cubemap : public Resource {
public:
    Cubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5);
    ~Cubemap() override;
};

} // namespace Korvid
