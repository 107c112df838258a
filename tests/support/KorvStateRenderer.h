#pragma once

#include "KorvTextureRenderer.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace KorvTest {

// A texture renderer that keeps the drawing state the base class does not (vertex
// colour, blending, depth, alpha test, culling, colour writes) and logs every state
// and matrix call with its arguments to `stateLog`, so a test can read both the order
// of an entity tree's drawing and the state each entity was drawn with.
class StateRenderer : public TextureRenderer {
public:
    explicit StateRenderer(int width = 800, int height = 600)
        : TextureRenderer(width, height)
    {
    }

    struct DrawState {
        Korvid::Color vertexColor;
        int blendingMode = 0;
        bool depthWrite = true;
        bool depthTest = true;
        bool alphaTest = false;
        bool backfaceCulling = true;
        bool colorWrites = true;
    };

    DrawState state;
    std::vector<std::string> stateLog;

    // The current modelview's translation, as "x y".
    std::string translation() const { return format("%g %g", modelview.m[3][0], modelview.m[3][1]); }
    // Logs a line of the test's own among the renderer's.
    void note(const std::string& line) { stateLog.push_back(line); }

    // The log lines that start with one of the prefixes, in order.
    std::vector<std::string> linesStartingWith(std::initializer_list<std::string> prefixes) const
    {
        std::vector<std::string> kept;
        for (const std::string& line : stateLog) {
            for (const std::string& prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) {
                    kept.push_back(line);
                    break;
                }
            }
        }
        return kept;
    }

    void setVertexColor(double r, double g, double b, double a) override
    {
        RecordingRenderer::setVertexColor(r, g, b, a);
        state.vertexColor = Korvid::Color(r, g, b, a);
        note(format("colour %g %g %g %g", r, g, b, a));
    }
    void setBlendingMode(int mode) override
    {
        RecordingRenderer::setBlendingMode(mode);
        state.blendingMode = mode;
        note(format("blend %d", mode));
    }
    void enableDepthWrite(bool on) override
    {
        RecordingRenderer::enableDepthWrite(on);
        state.depthWrite = on;
        note(format("depthWrite %d", on));
    }
    void enableDepthTest(bool on) override
    {
        RecordingRenderer::enableDepthTest(on);
        state.depthTest = on;
        note(format("depthTest %d", on));
    }
    void enableAlphaTest(bool on) override
    {
        RecordingRenderer::enableAlphaTest(on);
        state.alphaTest = on;
        note(format("alphaTest %d", on));
    }
    void enableBackfaceCulling(bool on) override
    {
        RecordingRenderer::enableBackfaceCulling(on);
        state.backfaceCulling = on;
        note(format("culling %d", on));
    }
    void drawToColorBuffer(bool on) override
    {
        RecordingRenderer::drawToColorBuffer(on);
        state.colorWrites = on;
        note(format("colourWrites %d", on));
    }
    void enableScissor(bool on) override
    {
        Renderer::enableScissor(on);
        note(format("scissor %d", on));
    }
    void setScissorBox(Korvid::Rectangle box) override
    {
        Renderer::setScissorBox(box);
        note(format("scissorBox %g %g %g %g", box.x, box.y, box.w, box.h));
    }
    void pushMatrix() override
    {
        RecordingRenderer::pushMatrix();
        note("push");
    }
    void popMatrix() override
    {
        RecordingRenderer::popMatrix();
        note("pop");
    }
    void multModelviewMatrix(Matrix4 matrix) override
    {
        RecordingRenderer::multModelviewMatrix(matrix);
        note("mult " + format("%g %g", matrix.m[3][0], matrix.m[3][1]));
    }
    void setModelviewMatrix(Matrix4 matrix) override
    {
        RecordingRenderer::setModelviewMatrix(matrix);
        note(format("modelview %g %g %g %g", matrix.m[0][0], matrix.m[1][1], matrix.m[3][0], matrix.m[3][1]));
    }
    void translate2D(double x, double y) override
    {
        RecordingRenderer::translate2D(x, y);
        note(format("translate %g %g", x, y));
    }

    template <typename... Args>
    static std::string format(const char* pattern, Args... args)
    {
        char line[160];
        std::snprintf(line, sizeof line, pattern, args...);
        return line;
    }
};

} // namespace KorvTest
