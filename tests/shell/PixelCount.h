#pragma once

#include "KorvImage.h"

namespace KorvTest {

// A rectangle of pixels, rows counted from the top of the picture (an image holds its bottom
// row first); the default covers any image.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 1 << 30;
    int height = 1 << 30;
};

// How many pixels of the RGBA image inside the box are of the colour, within rounding.
int pixelsOfColour(const Korvid::Image& image, int r, int g, int b, const PixelBox& box = PixelBox());

} // namespace KorvTest
