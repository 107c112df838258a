#include "KorvGLWindow.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace KorvTest {

namespace {

// Test programs run side by side on one virtual screen, and the windows of other tests
// open at its top left and may grow to 1024 x 768. Each window here takes one cell of a
// row along the bottom of the 1280 x 1024 screen, held by a lock on a file for the life of
// the process; when every cell is taken it waits for the first one.
void claimScreenSlot(int width, int height, int* x, int* y)
{
    const int cells = 1280 / width;
    *y = 1024 - height;
    for (int cell = 0; cell < cells; cell++) {
        bool last = cell + 1 == cells;
        int taken = last ? 0 : cell;
        std::string path = "/tmp/korvid-gl-test-cell-" + std::to_string(taken);
        int descriptor = open(path.c_str(), O_CREAT | O_RDWR, 0666);
        if (descriptor < 0)
            continue;
        if (flock(descriptor, last ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
            // The descriptor stays open: the lock lasts until the process ends.
            *x = taken * width;
            return;
        }
        close(descriptor);
    }
}

} // namespace

GLWindow& GLWindow::shared()
{
    static GLWindow* instance = new GLWindow(320, 240);
    return *instance;
}

GLWindow::GLWindow(int width, int height) : windowWidth(width), windowHeight(height)
{
    // Mesa's llvmpipe reads its front buffer back as black after a swap; softpipe gives
    // what was shown, which the screen read-back tests need.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "GL test window: %s\n", SDL_GetError());
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Shown, so that the front buffer can be read back after a swap, and where no other
    // test program's window covers it.
    int x = 0;
    int y = 0;
    claimScreenSlot(width, height, &x, &y);
    SDL_Window* sdlWindow = SDL_CreateWindow("korvid test", x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!sdlWindow) {
        std::fprintf(stderr, "GL test window: %s\n", SDL_GetError());
        return;
    }
    SDL_GLContext glContext = SDL_GL_CreateContext(sdlWindow);
    if (!glContext) {
        std::fprintf(stderr, "GL test context: %s\n", SDL_GetError());
        SDL_DestroyWindow(sdlWindow);
        return;
    }
    SDL_GL_MakeCurrent(sdlWindow, glContext);
    window = sdlWindow;
    context = glContext;
}

GLWindow::~GLWindow()
{
    if (context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void GLWindow::swapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

GLWindow::Pixel GLWindow::readPixel(int x, int y) const
{
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void drawViewportQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

} // namespace KorvTest
