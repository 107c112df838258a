#pragma once

#include "KorvResource.h"

namespace Korvid {

// An image on the graphics card. So far it carries its size in pixels.
class Texture : public Resource {
public:
    Texture(unsigned int width, unsigned int height)
        : Resource(RESOURCE_TEXTURE), width(width), height(height)
    {
    }
    ~Texture() override = default;

    int getWidth() const { return static_cast<int>(width); }
    int getHeight() const { return static_cast<int>(height); }

protected:
    unsigned int width;
    unsigned int height;
};

} // namespace Korvid
