#pragma once

#include "KorvGLRenderer.h"

#include <SDL.h>

namespace KorvBench {

// A hidden SDL window with a compatibility GL context and an OpenGL renderer sized to it.
struct GLWindow {
    GLWindow(int width, int height)
    {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = SDL_GL_CreateContext(window);
        renderer.initOSSpecific();
        renderer.Resize(width, height);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Korvid::OpenGLRenderer renderer;
};

} // namespace KorvBench
