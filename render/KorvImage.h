#pragma once

#include "KorvColor.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvid {

// How the bytes of one pixel are laid out; also the pixel type of textures.
using PixelType = int;

// A pixel buffer in main memory. Row 0 is the bottom row of the picture; an RGBA 8-bit
// pixel is the bytes red, green, blue, alpha (the packing of Color::getUint).
//
// The buffer always holds exactly width x height x pixelSize bytes. The drawing
// operations work on 8-bit pixels (RGB and RGBA); on float images they do nothing.
class Image : public ObjectLife {
public:
    static constexpr PixelType IMAGE_RGB = 0;
    static constexpr PixelType IMAGE_RGBA = 1;
    static constexpr PixelType IMAGE_FLOAT_RGBA = 2;

    Image();
    // Loads a PNG file; isLoaded() tells whether that worked.
    explicit Image(const String& path);
    // Every byte 0 (transparent black).
    Image(int width, int height, PixelType type);
    // Copies width x height pixels of the given type from the caller's buffer.
    Image(const unsigned char* data, int width, int height, PixelType type);
    // Copies type, size and pixels; a null pointer gives an empty image.
    explicit Image(const Image* other);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    static int pixelSizeForType(PixelType type);

    PixelType getType() const { return imageType; }
    bool isLoaded() const { return loaded; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    unsigned char* getPixels() { return pixels.get(); }
    const unsigned char* getPixels() const { return pixels.get(); }

    // Changing to a type of another pixel size drops the buffer (the image becomes
    // 0 x 0), since its bytes no longer describe the picture; follow with createEmpty
    // or a load.
    void setPixelType(PixelType type);
    // A new zeroed buffer of the current type; false (and an empty image) when the size
    // is negative or too large to allocate.
    bool createEmpty(int width, int height);
    // The rectangle's pixels, rows packed at the rectangle's width; parts outside the
    // image are 0.
    std::vector<unsigned char> getPixelsInRect(
        unsigned int x, unsigned int y, unsigned int width, unsigned int height) const;
    void writeBMP(const String& path) const;
    static void swap(int* a, int* b);

    void setPixel(int x, int y, const Color& color);
    void setPixel(int x, int y, double r, double g, double b, double a);
    // Transparent black outside the image; RGB pixels read as opaque.
    Color getPixel(int x, int y) const;
    void fill(double r, double g, double b, double a);
    void drawRect(int x, int y, int width, int height, const Color& color);
    // A Bresenham line that leaves out its end point.
    void line(int x0, int y0, int x1, int y1, const Color& color);
    // A line from the brush to brush + (dx, dy); the brush stays.
    void lineTo(int dx, int dy, const Color& color);
    // Moves the brush by (dx, dy); a coordinate stops at the ends of the int range.
    void move(int dx, int dy);
    void moveTo(int x, int y);
    int getBrushX() const { return brushX; }
    int getBrushY() const { return brushY; }

    void pasteImage(
        const Image* source, int x, int y, ColorBlendMode blendingMode, double amount, const Color& blendColor);

    // The switches pick the channels: colour gives red..blue, alpha the alpha channel.
    void multiply(double amount, bool color, bool alpha);
    void darken(double amount, bool color, bool alpha);
    void lighten(double amount, bool color, bool alpha);
    void premultiplyAlpha();

    // Box blurs: every channel becomes the mean over the window inside the image.
    void fastBlurHor(int radius);
    void fastBlurVert(int radius);
    void fastBlur(int radius);
    // Separable blur with createKernel's weights; works for every pixel type.
    void gaussianBlur(float radius, float deviation);
    // Element 0 is the number of weights n, elements 1..n the normalised weights.
    static std::vector<float> createKernel(float radius, float deviation);

    void perlinNoise(int seed, bool alpha);

    bool loadPNG(const String& path);
    bool loadImage(const String& path);
    // RGBA images become RGBA PNG files, RGB images RGB files; float images are refused. The
    // file is replaced whole (see ReplacingFile): on failure it is as it was, and a line naming
    // it and the reason is in the game's log.
    bool savePNG(const String& path) const;
    bool saveImage(const String& path) const;

protected:
    // Number of 8-bit channels of a pixel; 0 for float images, which the drawing
    // operations leave alone.
    int byteChannels() const;
    bool insideImage(long long x, long long y) const;
    size_t pixelOffset(int x, int y) const;
    void writePacked(int x, int y, uint32_t packed);
    // Replaces the buffer; it must hold width x height x pixelSize bytes.
    void adoptPixels(std::unique_ptr<unsigned char[]> buffer, int newWidth, int newHeight);
    void changeChannels(bool color, bool alpha, unsigned char (*change)(unsigned char, double), double amount);
    // Box blur of every row (horizontal) or every column.
    void boxBlur(int radius, bool horizontal);

    PixelType imageType = IMAGE_RGBA;
    int pixelSize = 4;
    bool loaded = false;
    int brushX = 0;
    int brushY = 0;
    std::unique_ptr<unsigned char[]> pixels;
    int width = 0;
    int height = 0;
};

} // namespace Korvid
