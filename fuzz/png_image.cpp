/*
 * Seeds two 5 by 3 PNG files, with and without alpha, each a flat fill with one differing pixel,
 * and loads inputs into an image that starts at 0 by 0.
 */
#include "KorvFuzz.h"

#include "KorvImage.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    std::vector<Bytes> made;
    for (PixelType type : {Image::IMAGE_RGBA, Image::IMAGE_RGB}) {
        Image image(5, 3, type);
        image.fill(0.2, 0.4, 0.6, 0.8);
        image.setPixel(1, 1, 1.0, 0.0, 0.0, 0.5);
        made.push_back(writtenBy([&](const std::string& path) { return image.savePNG(path); }));
    }
    return made;
}

void KorvFuzz::read(const Bytes& input)
{
    Image image(0, 0, Image::IMAGE_RGBA);
    image.loadPNG(inputFile(input));
}
