#pragma once

#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace KorvBench {

// A hidden window with a compatibility GL context and the hub's OpenGL renderer on it.
struct BenchWindow {
    BenchWindow(int width, int height)
        : width(width)
        , height(height)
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

    // The pixels of the frame in the back buffer that differ from the clear colour it began
    // with; read before any swap, which may leave the back buffer undefined.
    long coveredPixels() const
    {
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        long covered = 0;
        for (size_t pixel = 0; pixel < pixels.size(); pixel += 4) {
            for (size_t channel = 0; channel < 3; ++channel) {
                if (std::abs(pixels[pixel + channel] - static_cast<int>(clear[channel] * 255 + 0.5f)) > 2) {
                    ++covered;
                    break;
                }
            }
        }
        return covered;
    }

    // Fails the benchmark when the frame in the back buffer covers fewer than `minimum`
    // pixels: a frame that draws nothing measures nothing. Reports the covered pixels.
    void requireDrawn(benchmark::State& state, long minimum) const
    {
        const long covered = coveredPixels();
        state.counters["covered"] = static_cast<double>(covered);
        if (covered >= minimum)
            return;
        const std::string message = "the last frame covered " + std::to_string(covered) + " pixels, expected at least "
            + std::to_string(minimum);
        state.SkipWithError(message.c_str());
    }

    int width;
    int height;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Korvid::OpenGLRenderer renderer;
};

} // namespace KorvBench
