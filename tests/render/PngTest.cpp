/*
 * Checks how Image reads and writes PNG files. A test picture exists only as a formula for its
 * samples: encodeLayout packs them and has libpng write the file, Image loads it, and expectedRGBA
 * works out the same pixels from the formula without reading the file. Other tests save and
 * reload, compare with libpng's own reader, feed in damaged files and load from a zip archive.
 * Console output is captured, partly to check the messages and partly to keep the test log short.
 */
#include "KorvImage.h"

#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// A width of 9 leaves a part-filled last byte in rows below 8 bits per sample (9 pixels of 1 bit
// take 2 bytes), and unequal sides make swapped axes show up.
constexpr int kWidth = 9;
constexpr int kHeight = 7;

// One way of storing a picture in a PNG file.
struct PngLayout {
    const char* name;
    int colorType;
    int bitDepth;
    bool transparency; // a tRNS chunk
    bool interlaced;
};

int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The sample of channel c at file position (x, y), y counted from the top.
int sampleAt(const PngLayout& layout, int x, int y, int c)
{
    // Samples run from 0 to levels - 1. Pixel (2, 1), channel 0 gives 2 * 4099 + 1237 = 9435: at 8
    // bits 9435 % 256 = 219, at 2 bits 3. At 16 bits the modulo changes nothing, as the largest
    // sum is 41207.
    const int levels =
        layout.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(256, 1 << layout.bitDepth) : 1 << layout.bitDepth;
    return (x * 4099 + y * 1237 + c * 331) % levels;
}

png_color paletteEntry(int i)
{
    // Red wraps from entry 26 on (260 % 256 = 4), but green differs for each index up to 255, so
    // no two entries are the same colour.
    return {static_cast<png_byte>(i * 10 % 256), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 3 % 256)};
}

int to8Bits(int sample, int bitDepth)
{
    // 16-bit samples keep their high byte, 9435 >> 8 = 36. Smaller ones are stretched so that the
    // maximum becomes 255; a 4-bit 5 gives 5 * 255 / 15 = 85. No remainder is lost, because 1, 3,
    // 15 and 255 divide 255.
    if (bitDepth == 16)
        return sample >> 8;
    return sample * 255 / ((1 << bitDepth) - 1);
}

// The value of the gray or RGB tRNS colour: the sample of pixel (2, 1).
std::vector<int> transparentSamples(const PngLayout& layout)
{
    // Taking the colour from a real pixel makes sure that at least one pixel of the picture
    // matches it.
    std::vector<int> samples;
    for (int c = 0; c < channelsOf(layout.colorType); ++c)
        samples.push_back(sampleAt(layout, 2, 1, c));
    return samples;
}

// What the engine should make of pixel (x, y): 8-bit red, green, blue, alpha.
std::vector<int> expectedRGBA(const PngLayout& layout, int x, int y)
{
    const int d = layout.bitDepth;
    std::vector<int> samples;
    for (int c = 0; c < channelsOf(layout.colorType); ++c)
        samples.push_back(sampleAt(layout, x, y, c));
    switch (layout.colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const png_color entry = paletteEntry(samples[0]);
        // The alpha formula has to stay the same as the one that fills alphas in encodeLayout;
        // index 13 gives 260 % 256 = 4.
        return {entry.red, entry.green, entry.blue, layout.transparency ? samples[0] * 20 % 256 : 255};
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_RGB: {
        // The match is on the samples as stored, before scaling to 8 bits, and a pixel is clear
        // only if each channel matches.
        const bool clear = layout.transparency && samples == transparentSamples(layout);
        const int grey = to8Bits(samples[0], d);
        if (layout.colorType == PNG_COLOR_TYPE_GRAY)
            return {grey, grey, grey, clear ? 0 : 255};
        return {grey, to8Bits(samples[1], d), to8Bits(samples[2], d), clear ? 0 : 255};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const int grey = to8Bits(samples[0], d);
        return {grey, grey, grey, to8Bits(samples[1], d)};
    }
    default:
        return {to8Bits(samples[0], d), to8Bits(samples[1], d), to8Bits(samples[2], d), to8Bits(samples[3], d)};
    }
}

std::string packedRow(const PngLayout& layout, int y)
{
    std::string row;
    const int channels = channelsOf(layout.colorType);
    // pending gathers samples with the first one in the highest bits. In row 0 at 2 bits the
    // samples 0, 3, 2, 1 make 00111001, or 0x39.
    int bits = 0, pending = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < channels; ++c) {
            const int sample = sampleAt(layout, x, y, c);
            if (layout.bitDepth == 16) {
                row += static_cast<char>(sample >> 8);
                row += static_cast<char>(sample & 0xFF);
                continue;
            }
            pending = (pending << layout.bitDepth) | sample;
            bits += layout.bitDepth;
            // The sum hits 8 exactly because the depths that get here, 1, 2, 4 and 8, divide it.
            if (bits == 8) {
                row += static_cast<char>(pending);
                bits = pending = 0;
            }
        }
    }
    // The last byte is filled from the top: at 1 bit the ninth pixel moves up by 7.
    if (bits > 0)
        row += static_cast<char>(pending << (8 - bits));
    return row;
}

// libpng calls this with each piece of output; the io pointer is the string given to
// png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Writes the test picture in the given layout with libpng itself.
std::string encodeLayout(const PngLayout& layout)
{
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y)
        rows.push_back(packedRow(layout, y));
    // Pointers are taken only once rows is complete. Growing the vector moves the strings, and
    // short strings commonly keep their characters inside the object, so earlier pointers would
    // dangle.
    std::vector<png_bytep> rowPointers;
    for (std::string& row : rows)
        rowPointers.push_back(reinterpret_cast<png_bytep>(row.data()));
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    // Builds one alpha per palette entry, 16 of each at depth 4. The lists are used only for
    // palette files; the cap keeps them at 256 for 16-bit layouts.
    for (int i = 0; i < std::min(256, 1 << layout.bitDepth); ++i) {
        palette.push_back(paletteEntry(i));
        alphas.push_back(static_cast<png_byte>(i * 20 % 256));
    }
    const std::vector<int> clear = transparentSamples(layout);
    png_color_16 transparentColor{};
    transparentColor.gray = static_cast<png_uint_16>(clear[0]);
    if (clear.size() == 3) {
        transparentColor.red = static_cast<png_uint_16>(clear[0]);
        transparentColor.green = static_cast<png_uint_16>(clear[1]);
        transparentColor.blue = static_cast<png_uint_16>(clear[2]);
    }

    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a non-zero value. The string and vectors are
    // declared above, so the jump skips none of their destructors.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write " << layout.name;
        png_destroy_write_struct(&png, &info);
        return file;
    }
    png_set_write_fn(png, &file, appendToString, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, layout.bitDepth, layout.colorType,
        layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Palette and transparency have to be set before png_write_info, which writes them out
        // ahead of the pixel data.
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (layout.transparency)
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else if (layout.transparency) {
        png_set_tRNS(png, info, nullptr, 0, &transparentColor);
    }
    png_write_info(png, info);
    // png_write_image runs the interlace passes itself, so the same full rows serve both kinds of
    // file.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Rewrites the CRC of every whole chunk, so that corrupt contents reach the decoder
// instead of stopping at the checksum.
std::string withFixedChecksums(std::string bytes)
{
    // The 8 signature bytes come first. A chunk is length, type, data and CRC, 12 bytes plus the
    // data: a 13-byte IHDR starts at 8, has its CRC at 29, and the next chunk starts at 33.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        // Going through unsigned char keeps bytes from 0x80 up from turning negative and setting
        // the upper bits.
        const auto byteAt = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
        const uint32_t length = byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3);
        // A corrupt length can be huge, so it is compared before it is added to anything; the loop
        // condition keeps the subtraction from wrapping. A chunk that runs past the end stops the
        // walk and stays unchanged.
        if (length > bytes.size() - at - 12)
            break;
        // The CRC covers type and data but not the length field, hence the start at + 4 and length
        // + 4 bytes. It is stored high byte first.
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4));
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return bytes;
}

class PngFiles : public ::testing::Test {
protected:
    KorvTest::TempDir folder;

    // Loops reuse one name, so they count on a write replacing the earlier contents.
    std::string place(const std::string& name, const std::string& bytes)
    {
        folder.write(name, bytes);
        return folder.file(name);
    }
};

} // namespace

TEST_F(PngFiles, EveryColourTypeAndDepthLoadsAsRGBA8BottomRowFirst)
{
    const std::vector<PngLayout> layouts = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey 8 with tRNS", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"grey 2 with tRNS", PNG_COLOR_TYPE_GRAY, 2, true, false},
        {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"RGB 8 with tRNS", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {"palette 2 with tRNS", PNG_COLOR_TYPE_PALETTE, 2, true, false},
        {"interlaced grey 1", PNG_COLOR_TYPE_GRAY, 1, false, true},
        {"interlaced palette 4", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"interlaced RGB 8", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"interlaced RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true},
    };
    for (const PngLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Image image(place("picture.png", encodeLayout(layout)));
        ASSERT_TRUE(image.isLoaded());
        EXPECT_EQ(image.getType(), Image::IMAGE_RGBA);
        ASSERT_EQ(image.getWidth(), kWidth);
        ASSERT_EQ(image.getHeight(), kHeight);
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Image rows count from the bottom, file rows from the top: file row 0 is image
                // row 6 and starts at byte 6 * 9 * 4 = 216.
                const unsigned char* pixel = image.getPixels() + ((kHeight - 1 - y) * kWidth + x) * 4;
                const std::vector<int> loaded{pixel[0], pixel[1], pixel[2], pixel[3]};
                // The count goes up only on a mismatch, so a layout gives one message however many
                // pixels differ.
                if (loaded != expectedRGBA(layout, x, y) && ++mismatches == 1)
                    ADD_FAILURE() << "first wrong pixel at file position " << x << "," << y;
            }
        }
    }
}

TEST_F(PngFiles, SavingAndLoadingKeepsEveryPixel)
{
    Image original(13, 11, Image::IMAGE_RGBA);
    // Without the i / 7 part the bytes would repeat every 256, and the picture has 572, so data
    // shifted by a period could pass.
    for (int i = 0; i < 13 * 11 * 4; ++i)
        original.getPixels()[i] = static_cast<unsigned char>(i * 131 + i / 7);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(original.saveImage(folder.file("round.png")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saving 13x11 image\n");

    // Starts with another size and type to show that loading replaces both.
    Image loaded(3, 3, Image::IMAGE_RGB);
    ASSERT_TRUE(loaded.loadImage(folder.file("round.png")));
    EXPECT_EQ(loaded.getType(), Image::IMAGE_RGBA);
    ASSERT_EQ(loaded.getWidth(), 13);
    ASSERT_EQ(loaded.getHeight(), 11);
    EXPECT_EQ(0, std::memcmp(loaded.getPixels(), original.getPixels(), 13 * 11 * 4));
    EXPECT_FALSE(loaded.isLoaded()); // only an image constructed from a path is "loaded"
}

TEST_F(PngFiles, RowZeroIsTheBottomRowOfTheFile)
{
    Image image(1, 2, Image::IMAGE_RGBA);
    image.setPixel(0, 0, Color(255, 0, 0, 255));
    image.setPixel(0, 1, Color(0, 0, 255, 255));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(image.savePNG(folder.file("two.png")));
    testing::internal::GetCapturedStdout();

    // libpng's own reader gives the row order in the file. A flip missing from both saving and
    // loading would cancel out in a round trip.
    png_image reference{};
    reference.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&reference, folder.file("two.png").c_str()));
    reference.format = PNG_FORMAT_RGBA;
    unsigned char topDown[8];
    // A stride of 0 means tightly packed rows. Two RGBA pixels fill the 8 bytes, so index 2 is the
    // first pixel's blue and 4 the second pixel's red.
    ASSERT_TRUE(png_image_finish_read(&reference, nullptr, topDown, 0, nullptr));
    EXPECT_EQ(topDown[2], 255); // the file's first row is blue
    EXPECT_EQ(topDown[4], 255); // and its last red
}

TEST_F(PngFiles, RGBImagesSaveAsRGBAndFloatImagesAreRefused)
{
    Image rgb(2, 2, Image::IMAGE_RGB);
    rgb.fill(0.2, 0.4, 0.6, 1.0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(rgb.savePNG(folder.file("rgb.png")));
    // Three saves have to fail: float pixels, a default-constructed image, and a path in a folder
    // that was never made.
    Image floats(2, 2, Image::IMAGE_FLOAT_RGBA);
    EXPECT_FALSE(floats.savePNG(folder.file("float.png")));
    Image empty;
    EXPECT_FALSE(empty.savePNG(folder.file("empty.png")));
    EXPECT_FALSE(rgb.savePNG(folder.file("missing/folder/rgb.png")));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    Image loaded(folder.file("rgb.png"));
    ASSERT_TRUE(loaded.isLoaded());
    EXPECT_EQ(loaded.getPixel(1, 1).getUint(), Color(0.2, 0.4, 0.6, 1.0).getUint());
}

TEST_F(PngFiles, LoadFailuresAreLoggedAndKeepThePicture)
{
    const std::string valid = encodeLayout({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false});
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // 20 bytes end inside the header chunk: 8 of signature, 8 of length and type, 4 of width.
    // Dropping 30 bytes removes the 12-byte end chunk and 18 bytes before it.
    const std::vector<Case> cases = {
        {"missing", folder.file("nothing.png"), "Error opening png file\n"},
        {"not a png", place("text.png", "just some words"), "Error reading png signature\n"},
        {"header only", place("short.png", valid.substr(0, 20)), "Error setting jump thingie\n"},
        {"cut in the data", place("cut.png", valid.substr(0, valid.size() - 30)), "Error setting jump thingie\n"},
    };
    for (const Case& c : cases) {
        Image image(2, 1, Image::IMAGE_RGBA);
        image.setPixel(1, 0, Color(1, 2, 3, 4));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.loadPNG(c.path)) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(image.getWidth(), 2) << c.name;
        EXPECT_EQ(image.getPixel(1, 0).getUint(), Color(1, 2, 3, 4).getUint()) << c.name;
    }

    testing::internal::CaptureStderr();
    // The constructor adds a line of its own after the message from the loader, and the image
    // stays empty.
    Image fromPath(folder.file("nothing.png"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Error opening png file\nError loading " + folder.file("nothing.png") + "\n");
    EXPECT_FALSE(fromPath.isLoaded());
    EXPECT_EQ(fromPath.getWidth(), 0);
    EXPECT_EQ(fromPath.getPixels(), nullptr);
}

TEST_F(PngFiles, CorruptFilesFailCleanly)
{
    const std::vector<std::string> sources = {
        encodeLayout({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}),
        encodeLayout({"palette", PNG_COLOR_TYPE_PALETTE, 4, true, true}),
    };
    int loads = 0;
    // Either outcome is accepted: a load that succeeds must give at least one pixel, one that
    // fails must leave the 1x1 picture alone.
    auto tryLoad = [&](const std::string& bytes) {
        const std::string path = place("corrupt.png", bytes);
        Image image(1, 1, Image::IMAGE_RGBA);
        image.setPixel(0, 0, Color(9, 9, 9, 9));
        if (image.loadPNG(path)) {
            ++loads;
            EXPECT_GT(image.getWidth() * image.getHeight(), 0);
        } else {
            EXPECT_EQ(image.getWidth(), 1);
            EXPECT_EQ(image.getPixel(0, 0).getUint(), Color(9, 9, 9, 9).getUint());
        }
    };
    testing::internal::CaptureStderr();
    for (const std::string& source : sources) {
        KorvTest::forEachCorruption(source, 300, tryLoad);
        KorvTest::forEachCorruption(source, 300, [&](const std::string& bytes) { tryLoad(withFixedChecksums(bytes)); });
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(loads, 0); // some mutations only touch ancillary bytes
}

TEST_F(PngFiles, PicturesComeFromTheArchiveSearchPath)
{
    const std::string picture = encodeLayout({"grey", PNG_COLOR_TYPE_GRAY, 8, false, false});
    KorvTest::writeStoredZip(folder.file("pack.zip"), {{"pictures/grey.png", picture}});
    KorvTest::ArchiveSearchPath searchPath;
    // The picture exists only inside the zip, so the mount has to come before the image is
    // constructed.
    ASSERT_TRUE(searchPath.mount(folder.file("pack.zip")));
    Image image(String("pictures/grey.png"));
    ASSERT_TRUE(image.isLoaded());
    EXPECT_EQ(image.getWidth(), kWidth);
}
