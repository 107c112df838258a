/*
 * Holds a pixel buffer of 3 or 4 bytes or of four floats per pixel, and draws on it, blends,
 * blurs, fills it with noise, and loads or saves it as PNG. Buffer and size are set together
 * through adoptPixels; the blurs swap in a new buffer of the same size. Drawing is clipped to the
 * image and ends in writePacked. Rows are stored bottom first, so the PNG functions flip them. For
 * float pixels byteChannels returns 0, which turns the byte operations off, while gaussianBlur
 * handles both kinds.
 */
#include "KorvImage.h"

#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvPerlin.h"
#include "KorvReplacingFile.h"
#include "OSBasics.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Korvid {

namespace {

// The largest buffer an image may hold, so that every byte offset fits an int.
constexpr long long kMaxPixelBytes = INT_MAX;

// A brush coordinate plus an offset, kept within int.
int clampedSum(int coordinate, int offset)
{
    // Added as long long, because the sum of two ints can overflow: INT_MAX plus 1 gives INT_MAX
    // here.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(coordinate) + offset, INT_MIN, INT_MAX));
}
// Kernels wider than this are refused; no image is that large.
constexpr int kMaxKernelRadius = 1 << 16;

// Bytes for a width x height image of the given pixel size; false when a side is
// negative or the buffer would be too large.
bool bufferSizeFor(long long width, long long height, int pixelSize, size_t& bytes)
{
    if (width < 0 || height < 0)
        return false;
    // Divides the limit instead of multiplying the sides, so that the test itself cannot overflow.
    // With 4 bytes per pixel and a width of 30000, 2147483647 / 4 / 30000 allows 17895 rows. A
    // width of 0 must skip the division.
    if (width > 0 && height > kMaxPixelBytes / pixelSize / width)
        return false;
    bytes = static_cast<size_t>(width * height * pixelSize);
    return true;
}

std::unique_ptr<unsigned char[]> allocateBuffer(size_t bytes)
{
    // A size of 0 still gets one byte, so null means that the allocation failed and not that the
    // image is empty.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]);
}

unsigned char clampToByte(double value)
{
    // Written as a negation because a comparison with NaN is false; casting NaN to a byte would be
    // undefined.
    if (!(value > 0.0)) // also NaN
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<unsigned char>(value);
}

// amount x 255 truncated, limited to what can change a byte.
int brightnessStep(double amount)
{
    // An amount of 0.5 gives 127.5, cut to 127; an amount of -2 gives -510, limited to -255, which
    // already drives any byte to its end.
    const double step = std::trunc(amount * 255.0);
    if (std::isnan(step))
        return 0;
    return static_cast<int>(std::clamp(step, -255.0, 255.0));
}

unsigned char multiplyByte(unsigned char byte, double amount)
{
    return clampToByte(std::trunc(amount * byte));
}

unsigned char darkenByte(unsigned char byte, double amount)
{
    // A step of 127 turns 200 into 73 and 100 into 0. A negative amount raises the byte instead.
    return static_cast<unsigned char>(std::clamp(byte - brightnessStep(amount), 0, 255));
}

unsigned char lightenByte(unsigned char byte, double amount)
{
    return static_cast<unsigned char>(std::clamp(byte + brightnessStep(amount), 0, 255));
}

// Averages every channel of `count` pixels spaced `stride` bytes apart over a window of
// radius pixels on either side, cut at the ends of the line.
void boxBlurLine(
    const unsigned char* source, unsigned char* target, long long count, size_t stride, int channels, long long radius)
{
    for (int channel = 0; channel < channels; ++channel) {
        auto at = [&](long long i) { return source[i * stride + channel]; };
        // The sum starts as the window of pixel 0 and then slides: after each pixel it gains the
        // one entering ahead and loses the one leaving behind. The work per pixel therefore does
        // not grow with the radius.
        long long sum = 0;
        for (long long i = 0; i <= std::min(radius, count - 1); ++i)
            sum += at(i);
        for (long long i = 0; i < count; ++i) {
            const long long first = std::max(0LL, i - radius);
            const long long last = std::min(count - 1, i + radius);
            // Divides by the pixels really inside the window. With radius 2, pixel 0 of a long
            // line averages pixels 0 to 2 and divides by 3, so the ends do not darken.
            target[i * stride + channel] = static_cast<unsigned char>(sum / (last - first + 1));
            if (i + radius + 1 < count)
                sum += at(i + radius + 1);
            if (i - radius >= 0)
                sum -= at(i - radius);
        }
    }
}

// One sample of a pixel channel, as stored in the buffer.
template <typename Sample>
float loadSample(const unsigned char* buffer, size_t index)
{
    Sample value;
    // Copied as bytes, since reading a float through a cast byte pointer would break the aliasing
    // rules.
    std::memcpy(&value, buffer + index * sizeof(Sample), sizeof(Sample));
    return static_cast<float>(value);
}

template <typename Sample>
void storeSample(unsigned char* buffer, size_t index, float value)
{
    Sample stored;
    // Bytes are limited to 0 to 255 and lose their fraction, so 99.9 is stored as 99; floats are
    // stored unchanged.
    if constexpr (sizeof(Sample) == 1)
        stored = clampToByte(value);
    else
        stored = value;
    std::memcpy(buffer + index * sizeof(Sample), &stored, sizeof(Sample));
}

// One direction of the separable Gaussian blur: each sample becomes the weighted sum of
// its neighbours along rows (horizontal) or columns; missing neighbours count as 0, so only
// the taps that land inside the line are visited, however wide the kernel.
template <typename Sample>
void convolve(const unsigned char* source, unsigned char* target, int width, int height, int channels,
    const std::vector<float>& kernel, bool horizontal)
{
    // Element 0 of the kernel is the number of taps, not a weight. The weights start at index 1,
    // hence kernel[k + 1] below.
    const int taps = static_cast<int>(kernel[0]);
    const int half = taps / 2;
    const int length = horizontal ? width : height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int along = horizontal ? x : y;
            // Tap k reads the sample at along - half + k, which lies in 0 .. length - 1.
            const int first = std::max(0, half - along);
            // With 5 taps on a line of 10 samples, position 0 uses taps 2 to 4 and position 9 uses
            // taps 0 to 2. The sum is not rescaled for the skipped taps, so samples near an edge
            // fade towards 0.
            const int last = std::min(taps - 1, half - along + length - 1);
            for (int channel = 0; channel < channels; ++channel) {
                float sum = 0.0f;
                for (int k = first; k <= last; ++k) {
                    const int sx = horizontal ? along - half + k : x;
                    const int sy = horizontal ? y : along - half + k;
                    sum += kernel[k + 1]
                        * loadSample<Sample>(source, (static_cast<size_t>(sy) * width + sx) * channels + channel);
                }
                storeSample<Sample>(target, (static_cast<size_t>(y) * width + x) * channels + channel, sum);
            }
        }
    }
}

template <typename Sample>
void gaussianPasses(unsigned char* pixels, unsigned char* temporary, unsigned char* result, int width, int height,
    int channels, const std::vector<float>& kernel)
{
    // The row pass needs its own target, because convolve still reads neighbours that an in-place
    // pass would have overwritten. The column pass then works on the row result.
    convolve<Sample>(pixels, temporary, width, height, channels, kernel, true);
    convolve<Sample>(temporary, result, width, height, channels, kernel, false);
}

// A kernel that leaves samples inside the line unchanged: for 5 taps it holds the count 5 and then
// the weights 0, 0, 1, 0, 0.
std::vector<float> identityKernel(int taps)
{
    std::vector<float> kernel(static_cast<size_t>(taps) + 1, 0.0f);
    kernel[0] = static_cast<float>(taps);
    kernel[taps / 2 + 1] = 1.0f;
    return kernel;
}

// ---- PNG decoding and encoding. libpng reports errors by longjmp into the function
// that set the jump point, so those functions hold only plain values: nothing with a
// destructor may live in a frame that a longjmp crosses.

struct PngReadJob {
    OSFILE* file;
    unsigned char* buffer; // new[]; the caller takes it over
    // From malloc; loadPNG frees it whether or not the decoding succeeded.
    png_bytep* rows;
    png_uint_32 width;
    png_uint_32 height;
};

struct PngWriteJob {
    FILE* file;
    const unsigned char* pixels;
    png_bytep* rows;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    size_t rowBytes;
};

void readFromFileLayer(png_structp png, png_bytep target, png_size_t length)
{
    OSFILE* file = static_cast<OSFILE*>(png_get_io_ptr(png));
    // A short read must not return normally, or libpng would decode bytes that were never filled
    // in. png_error jumps back to decodePng.
    if (OSBasics::read(target, 1, length, file) != length)
        png_error(png, "Read Error");
}

// Asks libpng for 8-bit RGBA rows whatever the file holds.
void requestRGBA8(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the rows have none by now; alpha from the file or from a
    // tRNS chunk is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the conversions to info, so that the row size, colour type and bit depth decodePng
    // asks for afterwards describe the output rows and not the file.
    png_read_update_info(png, info);
}

// Decodes the rest of the file into job->buffer, bottom row first. On failure the
// buffers in the job are left for the caller to free.
bool decodePng(png_structp png, png_infop info, PngReadJob* job)
{
    // setjmp returns 0 when it sets the jump point, and a second time with another value when
    // libpng reports an error further down. This branch is therefore the exit for every png_error
    // below.
    if (setjmp(png_jmpbuf(png))) {
        Logger::log("Error setting jump thingie\n");
        return false;
    }
    png_set_read_fn(png, job->file, readFromFileLayer);
    // The caller has already consumed the 8 signature bytes, so libpng must not expect them again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    requestRGBA8(png, info);

    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    size_t bytes = 0;
    // The buffer is sized as width x 4 per row, but the row pointers advance by rowBytes. If the
    // two differed, rows would be written outside the buffer.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8
        || rowBytes != static_cast<size_t>(job->width) * 4)
        png_error(png, "Unexpected pixel layout after conversion");
    if (!bufferSizeFor(job->width, job->height, 4, bytes))
        png_error(png, "Image is too large");

    job->buffer = new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1];
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (job->height > 0 ? job->height : 1)));
    if (!job->buffer || !job->rows) {
        Logger::log("Error allocating image memory\n");
        return false;
    }
    // Flips the image: of 3 rows, file row 0 goes to buffer row 2 and file row 2 to buffer row 0.
    for (png_uint_32 r = 0; r < job->height; ++r)
        job->rows[r] = job->buffer + static_cast<size_t>(job->height - 1 - r) * rowBytes;
    png_read_image(png, job->rows);
    return true;
}

bool encodePng(png_structp png, png_infop info, PngWriteJob* job)
{
    // Errors raised below come back here. The row array may exist by then; it is reachable through
    // the job, so savePNG can free it.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_set_IHDR(png, info, job->width, job->height, 8, job->colorType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Bounds the size of the row pointer array allocated next.
    if (job->height > PNG_UINT_32_MAX / sizeof(png_bytep))
        png_error(png, "Image is too tall to process in memory");
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (job->height > 0 ? job->height : 1)));
    if (!job->rows)
        png_error(png, "Out of memory");
    // The same flip as in decodePng, so a saved image loads again the same way up. The cast is
    // there because libpng's row type is not const.
    for (png_uint_32 r = 0; r < job->height; ++r)
        job->rows[r] = const_cast<png_bytep>(job->pixels) + static_cast<size_t>(job->height - 1 - r) * job->rowBytes;
    png_write_image(png, job->rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// ---- Construction

Image::Image() = default;

Image::Image(const String& path)
{
    loaded = loadPNG(path);
    if (!loaded)
        Logger::log("Error loading %s\n", path.c_str());
}

Image::Image(int width, int height, PixelType type)
{
    // The type must be set first, because createEmpty sizes the buffer by pixelSize.
    setPixelType(type);
    createEmpty(width, height);
}

Image::Image(const unsigned char* data, int width, int height, PixelType type)
{
    setPixelType(type);
    if (!data) {
        Logger::log("Image: no pixel data given\n");
        return;
    }
    // data must hold width x height x pixelSize bytes: a 10 x 10 IMAGE_RGB image copies 300. The
    // size is checked by createEmpty before anything is read.
    if (createEmpty(width, height))
        std::memcpy(pixels.get(), data, static_cast<size_t>(width) * height * pixelSize);
}

Image::Image(const Image* other)
{
    if (!other)
        return;
    setPixelType(other->imageType);
    // Makes a deep copy. If the other image has no pixels, its size is 0 x 0 and there is nothing
    // to copy.
    if (createEmpty(other->width, other->height) && other->pixels)
        std::memcpy(pixels.get(), other->pixels.get(), static_cast<size_t>(width) * height * pixelSize);
}

Image::~Image() = default;

int Image::pixelSizeForType(PixelType type)
{
    // The 16 bytes are four floats, as gaussianBlur reads them. A type without a case of its own
    // takes 4 bytes.
    switch (type) {
    case IMAGE_RGB:
        return 3;
    case IMAGE_FLOAT_RGBA:
        return 16;
    default:
        return 4;
    }
}

// ---- Access

void Image::setPixelType(PixelType type)
{
    const int newPixelSize = pixelSizeForType(type);
    // Pixels are dropped only when their size changes, since the old buffer would no longer fit
    // the offsets. A change between two types of equal size keeps the bytes as they are.
    if (newPixelSize != pixelSize)
        adoptPixels(nullptr, 0, 0);
    imageType = type;
    pixelSize = newPixelSize;
}

bool Image::createEmpty(int newWidth, int newHeight)
{
    size_t bytes = 0;
    std::unique_ptr<unsigned char[]> buffer;
    if (bufferSizeFor(newWidth, newHeight, pixelSize, bytes))
        buffer = allocateBuffer(bytes);
    // A refused size and a failed allocation end alike: the previous pixels are released too, and
    // the image is left at 0 x 0.
    if (!buffer) {
        Logger::log("Cannot create a %dx%d image\n", newWidth, newHeight);
        adoptPixels(nullptr, 0, 0);
        return false;
    }
    std::memset(buffer.get(), 0, bytes);
    adoptPixels(std::move(buffer), newWidth, newHeight);
    return true;
}

void Image::adoptPixels(std::unique_ptr<unsigned char[]> buffer, int newWidth, int newHeight)
{
    pixels = std::move(buffer);
    // No buffer means a size of 0 x 0. Loops over width and height rely on this and do not test
    // the pointer.
    width = pixels ? newWidth : 0;
    height = pixels ? newHeight : 0;
}

std::vector<unsigned char> Image::getPixelsInRect(
    unsigned int x, unsigned int y, unsigned int rectWidth, unsigned int rectHeight) const
{
    size_t bytes = 0;
    if (!bufferSizeFor(rectWidth, rectHeight, pixelSize, bytes)) {
        Logger::log("getPixelsInRect: rectangle %ux%u is too large\n", rectWidth, rectHeight);
        return {};
    }
    std::vector<unsigned char> result(bytes, 0);
    // A start outside the image returns the zeroed rectangle. The test also keeps the subtractions
    // below from going negative.
    if (bytes == 0 || x >= static_cast<unsigned int>(width) || y >= static_cast<unsigned int>(height))
        return result;
    // Only the part inside the image is copied, but the result keeps rows of rectWidth pixels.
    // With x 8, rectWidth 5 and an image width of 10, each copied row has 2 pixels followed by 3
    // zeroed ones.
    const size_t copyWidth = std::min<size_t>(rectWidth, static_cast<size_t>(width) - x);
    const size_t copyHeight = std::min<size_t>(rectHeight, static_cast<size_t>(height) - y);
    for (size_t row = 0; row < copyHeight; ++row)
        std::memcpy(
            result.data() + row * rectWidth * pixelSize, pixels.get() + pixelOffset(x, y + row), copyWidth * pixelSize);
    return result;
}

void Image::writeBMP(const String&) const {}

void Image::swap(int* a, int* b)
{
    std::swap(*a, *b);
}

// ---- Pixels

int Image::byteChannels() const
{
    // With 0 for float pixels, the loop in writePacked writes nothing and changeChannels gets an
    // empty channel range.
    return pixelSize <= 4 ? pixelSize : 0;
}

bool Image::insideImage(long long x, long long y) const
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

size_t Image::pixelOffset(int x, int y) const
{
    // Makes no range check; the pixel must lie inside the image.
    return (static_cast<size_t>(y) * width + x) * pixelSize;
}

void Image::writePacked(int x, int y, uint32_t packed)
{
    unsigned char* pixel = pixels.get() + pixelOffset(x, y);
    // The lowest byte goes to channel 0: 0x44332211 is stored as 0x11, 0x22, 0x33, 0x44. A 3-byte
    // pixel drops the highest byte, which is the alpha.
    for (int channel = 0; channel < byteChannels(); ++channel)
        pixel[channel] = static_cast<unsigned char>(packed >> (8 * channel));
}

void Image::setPixel(int x, int y, const Color& color)
{
    if (insideImage(x, y))
        writePacked(x, y, color.getUint());
}

void Image::setPixel(int x, int y, double r, double g, double b, double a)
{
    setPixel(x, y, Color(r, g, b, a));
}

Color Image::getPixel(int x, int y) const
{
    // Positions outside the image and float pixels read as transparent black, whereas a 3-byte
    // pixel reads as opaque.
    if (!insideImage(x, y) || byteChannels() == 0)
        return Color(0.0, 0.0, 0.0, 0.0);
    const unsigned char* pixel = pixels.get() + pixelOffset(x, y);
    const double alpha = byteChannels() == 4 ? pixel[3] / 255.0 : 1.0;
    return Color(pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, alpha);
}

void Image::fill(double r, double g, double b, double a)
{
    drawRect(0, 0, width, height, Color(r, g, b, a));
}

void Image::drawRect(int x, int y, int rectWidth, int rectHeight, const Color& color)
{
    // Clipping once here spares a test per pixel, and long long keeps x + rectWidth from
    // overflowing. An x of -3 with rectWidth 5 covers columns 0 and 1. A negative size puts right
    // below left and draws nothing.
    const long long left = std::max<long long>(x, 0);
    const long long bottom = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + rectWidth, width);
    const long long top = std::min<long long>(static_cast<long long>(y) + rectHeight, height);
    const uint32_t packed = color.getUint();
    for (long long py = bottom; py < top; ++py)
        for (long long px = left; px < right; ++px)
            writePacked(static_cast<int>(px), static_cast<int>(py), packed);
}

void Image::line(int x0, int y0, int x1, int y1, const Color& color)
{
    long long ax = x0, ay = y0, bx = x1, by = y1;
    // The loop walks along the longer axis, so a steep line has its axes swapped here and swapped
    // back when it plots. The ends are then ordered so that x grows.
    const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // The rise per step, at most 1. Equal ends give 0 / 0, but that NaN is never used, because the
    // loop then has no steps.
    const double deltaError = static_cast<double>(std::llabs(by - ay)) / static_cast<double>(bx - ax);
    const long long yStep = ay < by ? 1 : -1;
    const long long majorExtent = steep ? height : width;
    const uint32_t packed = color.getUint();
    double error = 0.0;
    long long y = ay;
    long long x = ax;
    if (x < 0) {
        // Steps before the image's edge plot nothing: jump to it.
        if (bx <= 0)
            return;
        // Brings y and error to what the skipped steps would have left. With x at -4 and a
        // deltaError of 0.4, travelled is 1.6 and rises is 2, so y moves two steps and error
        // becomes -0.4.
        const double travelled = static_cast<double>(-x) * deltaError;
        const double rises = std::floor(travelled + 0.5);
        y += static_cast<long long>(rises) * yStep;
        error = travelled - rises;
        x = 0;
    }
    // The end with the larger x is not plotted: from (0,0) to (4,2) the pixels are (0,0), (1,1),
    // (2,1) and (3,2). Stopping at the image's far edge bounds the work for very long lines.
    for (; x < bx && x < majorExtent; ++x) {
        const long long px = steep ? y : x;
        const long long py = steep ? x : y;
        if (insideImage(px, py))
            writePacked(static_cast<int>(px), static_cast<int>(py), packed);
        error += deltaError;
        if (error >= 0.5) {
            y += yStep;
            error -= 1.0;
        }
    }
}

void Image::lineTo(int dx, int dy, const Color& color)
{
    // The brush stays where it is; a chain of connected lines needs a move by the same offset
    // after each call.
    line(brushX, brushY, clampedSum(brushX, dx), clampedSum(brushY, dy), color);
}

void Image::move(int dx, int dy)
{
    brushX = clampedSum(brushX, dx);
    brushY = clampedSum(brushY, dy);
}

void Image::moveTo(int x, int y)
{
    brushX = x;
    brushY = y;
}

void Image::pasteImage(
    const Image* source, int x, int y, ColorBlendMode blendingMode, double amount, const Color& blendColor)
{
    if (!source || byteChannels() == 0)
        return;
    for (int sy = 0; sy < source->height; ++sy) {
        for (int sx = 0; sx < source->width; ++sx) {
            // The sum is made in long long, so a paste position near INT_MAX cannot wrap round
            // into the image.
            const long long dx = static_cast<long long>(x) + sx;
            const long long dy = static_cast<long long>(y) + sy;
            if (!insideImage(dx, dy))
                continue;
            const Color destination = getPixel(static_cast<int>(dx), static_cast<int>(dy));
            // The blend is called on the pixel already in this image, with the source pixel as its
            // argument. A float source reads as transparent black through getPixel.
            const Color blended = destination.blendColor(source->getPixel(sx, sy), blendingMode, amount, blendColor);
            writePacked(static_cast<int>(dx), static_cast<int>(dy), blended.getUint());
        }
    }
}

// ---- Brightness

void Image::changeChannels(bool color, bool alpha, unsigned char (*change)(unsigned char, double), double amount)
{
    // Channels 0 to 2 are colour and 3 is alpha. Colour alone gives 0 to 2, alpha alone 3 to 3,
    // and neither gives 3 to 2, an empty range. The limit byteChannels() - 1 keeps a 3-byte pixel
    // from changing the first byte of the next one.
    const int first = color ? 0 : 3;
    const int last = std::min(alpha ? 3 : 2, byteChannels() - 1);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        unsigned char* pixel = pixels.get() + i * pixelSize;
        for (int channel = first; channel <= last; ++channel)
            pixel[channel] = change(pixel[channel], amount);
    }
}

void Image::multiply(double amount, bool color, bool alpha)
{
    changeChannels(color, alpha, multiplyByte, amount);
}

void Image::darken(double amount, bool color, bool alpha)
{
    changeChannels(color, alpha, darkenByte, amount);
}

void Image::lighten(double amount, bool color, bool alpha)
{
    changeChannels(color, alpha, lightenByte, amount);
}

void Image::premultiplyAlpha()
{
    if (byteChannels() != 4)
        return;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color color = getPixel(x, y);
            // Each call multiplies again: a red of 1.0 with alpha 0.5 becomes about 0.5, and after
            // a second call about 0.25.
            color.setColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
            writePacked(x, y, color.getUint());
        }
    }
}

// ---- Blurs

void Image::boxBlur(int radius, bool horizontal)
{
    if (radius <= 0 || byteChannels() == 0 || !pixels)
        return;
    const size_t bytes = static_cast<size_t>(width) * height * pixelSize;
    // The blur needs a separate target, because the sliding window still subtracts original pixels
    // it has already passed. If there is no memory, the image stays as it was.
    std::unique_ptr<unsigned char[]> blurred = allocateBuffer(bytes);
    if (!blurred)
        return;
    // A line is a row (horizontal) or a column; pixels along it lie `stride` bytes apart.
    const size_t rowBytes = static_cast<size_t>(width) * pixelSize;
    // In a 10 x 4 image of 3-byte pixels, rows start 30 bytes apart with their pixels 3 bytes
    // apart; columns start 3 bytes apart with their pixels 30 bytes apart.
    const int lines = horizontal ? height : width;
    const int lineLength = horizontal ? width : height;
    const size_t lineStart = horizontal ? rowBytes : pixelSize;
    const size_t stride = horizontal ? pixelSize : rowBytes;
    for (int line = 0; line < lines; ++line)
        boxBlurLine(
            pixels.get() + line * lineStart, blurred.get() + line * lineStart, lineLength, stride, pixelSize, radius);
    pixels = std::move(blurred);
}

void Image::fastBlurHor(int radius)
{
    boxBlur(radius, true);
}

void Image::fastBlurVert(int radius)
{
    boxBlur(radius, false);
}

void Image::fastBlur(int radius)
{
    // Averaging along rows and then along columns approximates the average over a square of side 2
    // x radius + 1, without visiting that square for each pixel.
    fastBlurHor(radius);
    fastBlurVert(radius);
}

std::vector<float> Image::createKernel(float radius, float deviation)
{
    // The radius is tested as a float, since casting NaN or a huge value to int would be
    // undefined. A refused radius yields a single tap of weight 1, which changes nothing.
    if (!std::isfinite(radius) || std::trunc(radius) < 0 || std::trunc(radius) > kMaxKernelRadius) {
        Logger::log("Invalid blur radius %f\n", static_cast<double>(radius));
        return identityKernel(1);
    }
    const int taps = 2 * static_cast<int>(radius) + 1;
    // A deviation of 0 would divide by zero below, so it stands for one derived from the radius:
    // radius 2 gives a spread of 3 and sqrt(9 / 11.082527), about 0.90.
    if (deviation == 0.0f) {
        const float spread = std::fabs(radius) + 1.0f;
        deviation = std::sqrt(spread * spread / 11.082527f);
    }
    std::vector<float> kernel(static_cast<size_t>(taps) + 1);
    kernel[0] = static_cast<float>(taps);
    float sum = 0.0f;
    for (int k = 0; k < taps; ++k) {
        const float p = -radius + static_cast<float>(k);
        kernel[k + 1] = std::exp(-(p * p) / (2.0f * deviation * deviation)) / (2.5066282749f * deviation);
        sum += kernel[k + 1];
    }
    // Dividing by such a sum would spoil every weight; a NaN deviation ends here, for example.
    if (!std::isfinite(sum) || sum == 0.0f)
        return identityKernel(taps);
    // Makes the weights add up to 1, so that areas away from the edges keep their brightness.
    for (int k = 0; k < taps; ++k)
        kernel[k + 1] /= sum;
    return kernel;
}

void Image::gaussianBlur(float radius, float deviation)
{
    if (!pixels)
        return;
    const std::vector<float> kernel = createKernel(radius, deviation);
    const size_t bytes = static_cast<size_t>(width) * height * pixelSize;
    std::unique_ptr<unsigned char[]> temporary = allocateBuffer(bytes);
    std::unique_ptr<unsigned char[]> result = allocateBuffer(bytes);
    // Both buffers must exist before any work starts, so a failed allocation leaves the pixels
    // untouched.
    if (!temporary || !result)
        return;
    // The channel count is in samples, not bytes: a float pixel has 4 samples of 4 bytes, so
    // pixelSize, which is 16, cannot be passed for it.
    if (byteChannels() > 0)
        gaussianPasses<unsigned char>(pixels.get(), temporary.get(), result.get(), width, height, pixelSize, kernel);
    else
        gaussianPasses<float>(pixels.get(), temporary.get(), result.get(), width, height, 4, kernel);
    pixels = std::move(result);
}

// ---- Noise

void Image::perlinNoise(int seed, bool alpha)
{
    if (byteChannels() == 0)
        return;
    auto noise = std::make_unique<Perlin>(12, 33.0, 1.0, seed);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const size_t x = i % width;
        // i - x is the row times the width, so the second coordinate is row x width / height: row
        // 10 of a 200 x 100 image gives 20. An empty image never gets here, so neither division
        // meets a zero size.
        const double g = std::fabs(1.0 / noise->Get(0.9 / width * x + 0.1, static_cast<double>(i - x) / height));
        const size_t row = i / width;
        writePacked(static_cast<int>(x), static_cast<int>(row), Color(g, g, g, alpha ? g : 1.0).getUint());
    }
}

// ---- Files

bool Image::loadImage(const String& path)
{
    // PNG is the only format read, whatever the extension of the path.
    return loadPNG(path);
}

bool Image::saveImage(const String& path) const
{
    return savePNG(path);
}

bool Image::loadPNG(const String& path)
{
    OSFILE* file = OSBasics::open(path, "rb");
    if (!file) {
        Logger::log("Error opening png file\n");
        return false;
    }
    png_byte signature[8];
    // The signature is tested before libpng is set up, so a file that is not a PNG only needs
    // closing.
    if (OSBasics::read(signature, 1, sizeof(signature), file) != sizeof(signature)
        || png_sig_cmp(signature, 0, sizeof(signature)) != 0) {
        Logger::log("Error reading png signature\n");
        OSBasics::close(file);
        return false;
    }
    // The null handlers keep libpng's default error handling, which jumps to the point that
    // decodePng sets.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        Logger::log("Error creating png struct\n");
        OSBasics::close(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        Logger::log("Error creating info struct\n");
        png_destroy_read_struct(&png, nullptr, nullptr);
        OSBasics::close(file);
        return false;
    }

    // The job lives in this frame and not in decodePng's, so whatever was allocated before a
    // longjmp can still be found and freed here.
    PngReadJob job{file, nullptr, nullptr, 0, 0};
    const bool decoded = decodePng(png, info, &job);
    png_destroy_read_struct(&png, &info, nullptr);
    OSBasics::close(file);
    std::free(job.rows);
    // Takes ownership before the result is tested, so that a failed decode frees its buffer too.
    std::unique_ptr<unsigned char[]> buffer(job.buffer);
    if (!decoded)
        return false;
    // The image changes only from here on, so a failed load keeps the old pixels. After a
    // successful one the type is IMAGE_RGBA, whatever it was before.
    imageType = IMAGE_RGBA;
    pixelSize = 4;
    adoptPixels(std::move(buffer), static_cast<int>(job.width), static_cast<int>(job.height));
    return true;
}

bool Image::savePNG(const String& path) const
{
    std::printf("Saving %dx%d image\n", width, height);
    const int channels = byteChannels();
    // Refuses float images, for which the channel count is 0.
    if (channels < 3) {
        Logger::logForGame("Cannot save an image of pixel type %d as PNG: %s\n", imageType, path.c_str());
        return false;
    }
    ReplacingFile file(path);
    if (!file.isOpen()) {
        Logger::logForGame("Error saving PNG file: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // If either structure cannot be created, info is null; the encoding is skipped and the same
    // cleanup and error message follow.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    PngWriteJob job{file.stream(), pixels.get(), nullptr, static_cast<png_uint_32>(width),
        static_cast<png_uint_32>(height), channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
        static_cast<size_t>(width) * channels};
    if (info)
        written = encodePng(png, info, &job);
    png_destroy_write_struct(&png, &info);
    std::free(job.rows);
    // Once the file is open, exactly one of commit and abandon is called, depending on whether the
    // encoder finished.
    if (written ? file.commit() : file.abandon())
        return true;
    Logger::logForGame(
        "Error saving PNG file: %s: %s\n", path.c_str(), errno ? std::strerror(errno) : "the PNG encoder failed");
    return false;
}

} // namespace Korvid
