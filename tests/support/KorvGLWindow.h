#pragma once

#include <cstdint>
#include <vector>

namespace KorvTest {

// A hidden window with a compatibility-profile GL context, for tests that draw and read
// pixels back. Pixels are read from the buffer being drawn: the back buffer of the shared
// window, before any swap (GL leaves the back buffer undefined after one).
class GLWindow {
public:
    // The double-buffered window of the test program, made current on the calling thread
    // by the first call; later calls hand back the same one without changing the context.
    static GLWindow& shared();

    // A second window of the same size with a front buffer only, for code that reads
    // GL_FRONT; the first call makes it current, and makeCurrent() switches between them.
    static GLWindow& singleBuffered();

    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    bool isValid() const { return context != nullptr; }
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    void makeCurrent();
    // Leaves the calling thread with no current GL context, as a closed window does.
    void releaseCurrent();
    void swapBuffers();

    // RGBA of one pixel of the framebuffer being read, (0, 0) at the bottom left.
    struct Pixel {
        int r, g, b, a;
    };
    Pixel readPixel(int x, int y) const;

private:
    GLWindow(int width, int height, bool doubleBuffered);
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
