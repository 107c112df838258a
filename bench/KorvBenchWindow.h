#pragma once

#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"

#include <SDL.h>

namespace KorvBench {

// A hidden window with a compatibility GL context and the hub's OpenGL renderer on it.
struct BenchWindow {
    BenchWindow(int width, int height)
    {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = SDL_GL_CreateContext(window);
        renderer.initOSSpecific();
        renderer.Resize(width, height);
        Korvid::CoreServices::getInstance()->setRenderer(&renderer);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Korvid::OpenGLRenderer renderer;
};

} // namespace KorvBench
