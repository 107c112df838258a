#pragma once

#include <cstdint>
#include <vector>

namespace KorvTest {

// A window with a compatibility-profile GL context made current on the calling
// thread, for tests that draw and read pixels back. One exists per test program: the
// first call opens it, later calls hand back the same one.
class GLWindow {
public:
    static GLWindow& shared();

    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    bool isValid() const { return context != nullptr; }
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    void swapBuffers();

    // RGBA of one pixel of the framebuffer being read, (0, 0) at the bottom left.
    struct Pixel {
        int r, g, b, a;
    };
    Pixel readPixel(int x, int y) const;

private:
    GLWindow(int width, int height);
    ~GLWindow();

    void* window = nullptr;
    void* context = nullptr;
    int windowWidth;
    int windowHeight;
};

// A quad that covers the viewport while the matrices are identity, its texture coordinates
// running from 0 at the bottom left to 1 at the top right.
void drawViewportQuad();

} // namespace KorvTest
