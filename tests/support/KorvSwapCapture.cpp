#include "KorvSwapCapture.h"

#include <GL/glew.h>
#include <SDL.h>

#include <dlfcn.h>

namespace KorvTest {

namespace {

SwapCapture* listening = nullptr;

} // namespace

SwapCapture::SwapCapture()
{
    listening = this;
}

SwapCapture::~SwapCapture()
{
    if (listening == this)
        listening = nullptr;
}

void SwapCapture::capture(int width, int height)
{
    swapCount++;
    frameWidth = width;
    frameHeight = height;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glReadBuffer(static_cast<GLenum>(readBuffer));
}

SwapCapture::Pixel SwapCapture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight)
        return {0, 0, 0, 0};
    const unsigned char* at = &rgba[(static_cast<size_t>(y) * frameWidth + x) * 4];
    return {at[0], at[1], at[2], at[3]};
}

} // namespace KorvTest

// Every swap of the engine and of the tests goes through SDL; this definition in the
// test program stands in front of SDL's own, reads the frame and hands the swap on.
extern "C" DECLSPEC void SDLCALL SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap sdlSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (KorvTest::listening && window) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        KorvTest::listening->capture(width, height);
    }
    sdlSwap(window);
}
