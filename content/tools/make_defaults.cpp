// Writes the pictures and the sound of the resource folder "default": the fallback texture,
// a checkered 64 x 64 picture that stands out wherever a texture is missing; a plain white
// one that the standard materials show when a mesh brings none; the standard particle, a
// soft round dot; and the fallback sound, a short soft tone.
// Usage: make_defaults <folder>

#include "KorvImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTextureSize = 64;
constexpr int kCheckerSquare = 8;
constexpr int kWhiteSize = 4;
constexpr int kParticleSize = 64;
constexpr int kSampleRate = 22050;
constexpr double kToneSeconds = 0.25;
constexpr double kToneHertz = 440.0;
constexpr double kToneLevel = 0.25;
constexpr double kPi = 3.14159265358979323846;

// A square RGBA picture whose pixel (x, y) is `colour(x, y)`, saved as PNG.
template <typename Colour>
bool writePicture(const std::string& path, int size, Colour colour)
{
    Korvid::Image image(size, size, Korvid::Image::IMAGE_RGBA);
    unsigned char* pixel = image.getPixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, pixel += 4) {
            const std::array<unsigned char, 4> rgba = colour(x, y);
            std::copy(rgba.begin(), rgba.end(), pixel);
        }
    }
    return image.savePNG(path.c_str());
}

std::array<unsigned char, 4> checker(int x, int y)
{
    const bool lit = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
    return lit ? std::array<unsigned char, 4>{255, 0, 255, 255} : std::array<unsigned char, 4>{40, 40, 40, 255};
}

std::array<unsigned char, 4> white(int, int)
{
    return {255, 255, 255, 255};
}

// White, opaque at the centre and fading to clear at the inscribed circle.
std::array<unsigned char, 4> softDot(int x, int y)
{
    const double half = kParticleSize / 2.0;
    const double distance = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
    const double fade = std::max(0.0, 1.0 - distance);
    return {255, 255, 255, static_cast<unsigned char>(std::lround(255 * fade * fade))};
}

void putLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void putText(std::vector<unsigned char>& bytes, const char* text)
{
    for (; *text; ++text)
        bytes.push_back(static_cast<unsigned char>(*text));
}

// A 16-bit mono PCM tone that fades out, so it ends without a click.
bool writeSound(const std::string& path)
{
    const int samples = static_cast<int>(kSampleRate * kToneSeconds);
    const uint32_t dataSize = static_cast<uint32_t>(samples) * 2;
    std::vector<unsigned char> bytes;
    putText(bytes, "RIFF");
    putLittleEndian(bytes, 36 + dataSize, 4);
    putText(bytes, "WAVEfmt ");
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, kSampleRate, 4);
    putLittleEndian(bytes, kSampleRate * 2, 4);
    putLittleEndian(bytes, 2, 2);
    putLittleEndian(bytes, 16, 2);
    putText(bytes, "data");
    putLittleEndian(bytes, dataSize, 4);
    for (int i = 0; i < samples; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / samples;
        const double value = std::sin(2.0 * kPi * kToneHertz * i / kSampleRate) * kToneLevel * fade;
        putLittleEndian(bytes, static_cast<uint32_t>(static_cast<int16_t>(value * 32767.0)) & 0xFFFF, 2);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_defaults <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!writePicture(folder + "/default.png", kTextureSize, checker)
        || !writePicture(folder + "/white.png", kWhiteSize, white)
        || !writePicture(folder + "/particle.png", kParticleSize, softDot) || !writeSound(folder + "/default.wav")) {
        std::fprintf(stderr, "make_defaults: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
