#pragma once

#include "KorvScreenShape.h"

namespace Korvid {

// A rectangle showing a texture, the whole of it or any pixel rectangle of it.
// Top-left position mode; sized to the texture.
class ScreenImage : public ScreenShape {
public:
    // Through the material manager; an unreadable file gives its default texture.
    explicit ScreenImage(const String& fileName);
    // A texture of the image's pixels; the image is not kept.
    explicit ScreenImage(Image* image);
    // Shows that texture itself, which stays the caller's.
    explicit ScreenImage(Texture* texture);

    double getImageWidth() const { return imageWidth; }
    double getImageHeight() const { return imageHeight; }
    // Shows the pixel rectangle (y from the top of the image) at its own size.
    void setImageCoordinates(double x, double y, double width, double height);

private:
    // Sizes the entity to the texture (0 x 0 without one) and switches to top-left mode.
    void fitToTexture();

    double imageWidth = 0;
    double imageHeight = 0;
};

} // namespace Korvid
