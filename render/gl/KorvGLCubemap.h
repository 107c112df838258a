#pragma once

#include "KorvCubemap.h"

#include <cstdint>

namespace Korvid {

// The OpenGL form of a cube map: one GL cube-map texture whose six faces are uploaded
// from the given textures' pixel copies.
class OpenGLCubemap : public Cubemap {
public:
    // Faces in the order positive X, negative X, positive Y, negative Y, positive Z,
    // negative Z; each is uploaded at its own size as RGBA bytes.
    OpenGLCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5);
    ~OpenGLCubemap() override;

    uint32_t getTextureID() const { return textureID; }

private:
    uint32_t textureID = 0;
};

} // namespace Korvid
