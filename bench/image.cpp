// Label layout and rendering, and PNG load and save of a 1024 x 1024 picture, with
// libpng's own simplified read and write of the same file as the reference.
#include "KorvFont.h"
#include "KorvImage.h"
#include "KorvLabel.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

constexpr int kSide = 1024;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Exactly 80 characters, as the benchmark's name says; pairs such as AV, To and Ta are there to
// exercise kerning. The item rate follows the string's length, but the name does not.
const char* const kLine = "The quick brown fox jumps over the lazy dog; AVAV To Ta 0123456789 (kerning!) ok";

std::string benchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Sends the standard output stream to /dev/null while alive: saving prints a line per image.
class QuietStdout {
public:
    // Redirects at descriptor level, so output through any stream on descriptor 1 is caught. The
    // flush comes first, or text buffered earlier would end up in /dev/null. After dup2 descriptor
    // 1 refers to the sink by itself, so the extra descriptor can be closed.
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~QuietStdout()
    {
        // Flushes while descriptor 1 still points at /dev/null, so that text buffered during the
        // object's life is dropped there and does not appear once the real output is back.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved;
};

// A picture with smooth noise and gradients, so that it compresses like a real one.
std::unique_ptr<Image> makePicture()
{
    // The noise fills the picture first, then the loop overwrites red and green and leaves the
    // other two channels as the noise made them. Both gradients stay within a byte: 1023 / 4 = 255
    // and (1023 + 1023) / 8 = 255.
    auto picture = std::make_unique<Image>(kSide, kSide, Image::IMAGE_RGBA);
    picture->perlinNoise(7, false);
    unsigned char* pixels = picture->getPixels();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            unsigned char* pixel = pixels + (static_cast<size_t>(y) * kSide + x) * 4;
            pixel[0] = static_cast<unsigned char>(x / 4);
            pixel[1] = static_cast<unsigned char>((x + y) / 8);
        }
    }
    return picture;
}

const std::string& pictureFile()
{
    // The initialiser of a static local runs once, so the picture is generated and encoded on the
    // first call and later calls return the path alone. The redirection ends with the lambda,
    // before the benchmark goes on.
    static const std::string path = [] {
        const std::string file = benchFile("korv_bench_picture.png");
        QuietStdout quiet;
        makePicture()->savePNG(file);
        return file;
    }();
    return path;
}

void LabelSetText80Characters(benchmark::State& state)
{
    Font font(kFontPath);
    if (!font.isValid()) {
        state.SkipWithError("DejaVu Sans is missing");
        return;
    }
    Label label(&font, "", 16, Label::ANTIALIAS_FULL, false);
    const String line(kLine);
    for (auto _ : state) {
        label.setText(line);
        benchmark::DoNotOptimize(label.getPixels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(LabelSetText80Characters);

void ImageLoadPNG1024(benchmark::State& state)
{
    const String path(pictureFile());
    for (auto _ : state) {
        // A new Image per iteration, so its construction, pixel allocation and destruction count
        // towards the load time.
        Image image;
        if (!image.loadPNG(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.getPixels());
    }
}
BENCHMARK(ImageLoadPNG1024)->Unit(benchmark::kMillisecond);

void LibpngSimplifiedRead1024(benchmark::State& state)
{
    const std::string& path = pictureFile();
    std::vector<unsigned char> buffer(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        // The simplified API expects a zeroed structure with its version set. The begin call reads
        // the header; the format is chosen between begin and finish, and makes libpng deliver four
        // bytes per pixel whatever the file holds. The buffer has room for kSide x kSide pixels,
        // so it depends on the size that pictureFile wrote.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError("libpng read failed");
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        // A negative stride stores the file's rows bottom row first, as the engine does.
        png_image_finish_read(&image, nullptr, buffer.data(), -static_cast<png_int_32>(kSide * 4), nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(LibpngSimplifiedRead1024)->Unit(benchmark::kMillisecond);

void ImageSavePNG1024(benchmark::State& state)
{
    const std::unique_ptr<Image> picture = makePicture();
    const String path(benchFile("korv_bench_saved.png"));
    // Set up once outside the loop, so that the redirection itself is not timed; output returns
    // when the function ends.
    QuietStdout quiet;
    for (auto _ : state)
        if (!picture->savePNG(path))
            state.SkipWithError("save failed");
}
BENCHMARK(ImageSavePNG1024)->Unit(benchmark::kMillisecond);

void LibpngSimplifiedWrite1024(benchmark::State& state)
{
    const std::unique_ptr<Image> picture = makePicture();
    const std::string path = benchFile("korv_bench_saved_reference.png");
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        // The stride is -4096 bytes, 1024 pixels of 4 bytes, which tells libpng that the buffer
        // starts with the bottom row. The file therefore comes out upright from pixels stored
        // bottom row first.
        if (!png_image_write_to_file(
                &image, path.c_str(), 0, picture->getPixels(), -static_cast<png_int_32>(kSide * 4), nullptr))
            state.SkipWithError("libpng write failed");
    }
}
BENCHMARK(LibpngSimplifiedWrite1024)->Unit(benchmark::kMillisecond);

} // namespace
