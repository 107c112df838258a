/*
 * Opens hidden SDL windows with an OpenGL 2.1 compatibility context and wraps the switching,
 * swapping and pixel reading that tests do with them. Each of the two accessors builds its window
 * on first use. When a constructor step fails, SDL's error goes to stderr and `context` stays
 * null, which isValid reports, so it has to be checked before drawing. Pixel reads and the quad
 * act on whichever context is current.
 */
#include "KorvGLWindow.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>

namespace KorvTest {

GLWindow& GLWindow::shared()
{
    // Allocated once and not deleted, so the context lasts until the process ends and no
    // destructor runs among the other statics at exit.
    static GLWindow* instance = new GLWindow(320, 240, true);
    return *instance;
}

GLWindow& GLWindow::singleBuffered()
{
    // Asking shared() for the size also creates that window first if needed, so the
    // single-buffered context is the one left current after the first call.
    static GLWindow* instance = new GLWindow(shared().width(), shared().height(), false);
    return *instance;
}

GLWindow::GLWindow(int width, int height, bool doubleBuffered)
    : windowWidth(width)
    , windowHeight(height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "GL test window: %s\n", SDL_GetError());
        return;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, doubleBuffered ? 1 : 0);
    // Hidden: the buffers drawn into are the context's own, whatever the screen shows.
    SDL_Window* sdlWindow = SDL_CreateWindow("korvid test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdlWindow) {
        std::fprintf(stderr, "GL test window: %s\n", SDL_GetError());
        return;
    }
    SDL_GLContext glContext = SDL_GL_CreateContext(sdlWindow);
    if (!glContext) {
        std::fprintf(stderr, "GL test context: %s\n", SDL_GetError());
        // The members are not set yet, so the destructor would not find this window. They are
        // stored only once both handles exist, which keeps them both set or both null.
        SDL_DestroyWindow(sdlWindow);
        return;
    }
    window = sdlWindow;
    context = glContext;
    makeCurrent();
}

GLWindow::~GLWindow()
{
    if (context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void GLWindow::makeCurrent()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
}

void GLWindow::releaseCurrent()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
}

void GLWindow::swapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

GLWindow::Pixel GLWindow::readPixel(int x, int y) const
{
    // Zeroed first, so a read that GL rejects comes back as 0, 0, 0, 0 and not as stray memory.
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void drawViewportQuad()
{
    // Each texture coordinate comes before its vertex, because glVertex takes the coordinate that
    // is current at that moment.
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
