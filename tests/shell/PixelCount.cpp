/*
 * Clips the box to the image, then tests each pixel left, ignoring alpha.
 */
#include "PixelCount.h"

#include <algorithm>
#include <cstdlib>

namespace KorvTest {

int pixelsOfColour(const Korvid::Image& image, int r, int g, int b, const PixelBox& box)
{
    // The width is capped before the addition, so the huge default stays out of the sum: x 10 in a
    // 40-wide image gives min(40, 10 + 40) = 40.
    const int right = std::min(image.getWidth(), box.x + std::min(box.width, image.getWidth()));
    const int bottom = std::min(image.getHeight(), box.y + std::min(box.height, image.getHeight()));
    int count = 0;
    for (int y = std::max(box.y, 0); y < bottom; ++y) {
        for (int x = std::max(box.x, 0); x < right; ++x) {
            const long row = image.getHeight() - 1 - y;
            const unsigned char* pixel = image.getPixels() + (row * image.getWidth() + x) * 4;
            if (std::abs(pixel[0] - r) <= 2 && std::abs(pixel[1] - g) <= 2 && std::abs(pixel[2] - b) <= 2)
                ++count;
        }
    }
    return count;
}

} // namespace KorvTest
