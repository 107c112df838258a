#pragma once

#include <vector>

namespace KorvTest {

// While one exists, every buffer swap of a window first reads the window's back buffer:
// the frame as drawn, which GL leaves undefined once the swap is done. One at a time.
class SwapCapture {
public:
    SwapCapture();
    ~SwapCapture();

    SwapCapture(const SwapCapture&) = delete;
    SwapCapture& operator=(const SwapCapture&) = delete;

    int swaps() const { return swapCount; }
    int width() const { return frameWidth; }
    int height() const { return frameHeight; }

    // RGBA of one pixel of the last frame swapped, (0, 0) at the bottom left; zeros before
    // the first swap and outside the frame.
    struct Pixel {
        int r, g, b, a;
    };
    Pixel pixel(int x, int y) const;

    // Called by the swap, before it shows the frame.
    void capture(int width, int height);

private:
    int swapCount = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<unsigned char> rgba;
};

} // namespace KorvTest
