#pragma once

#include "../render/GLTestScene.h"
#include "KorvLuaTestState.h"
#include "KorvRenderer.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

namespace KorvTest {

// The render tests' GL renderer, also known to the script as `renderer`, with a material
// manager `mm`, and the script functions `quad(x0, y0, x1, y1)` (a quad mesh built polygon by
// polygon, textured from 0,0 to 1,1) and `draw(mesh, texture)`, and `drawMesh(mesh)` with the
// texture or material already applied.
class ScriptRendering : public GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        Korvid::Script::pushBorrowed(lua.L, Korvid::Script::toWord<Korvid::Renderer>(renderer.get()),
            &Korvid::Script::scriptClass<Korvid::Renderer>);
        lua_setglobal(lua.L, "renderer");
        ASSERT_EQ(lua.run("mm = K.MaterialManager()"), "");
        ASSERT_EQ(lua.run(R"(
function quad(x0, y0, x1, y1)
    local mesh = K.Mesh(0)
    local polygon = K.Polygon()
    K.Polygon_addVertex(polygon, x0, y0, 0, 0, 0)
    K.Polygon_addVertex(polygon, x1, y0, 0, 1, 0)
    K.Polygon_addVertex(polygon, x1, y1, 0, 1, 1)
    K.Polygon_addVertex(polygon, x0, y1, 0, 0, 1)
    K.Mesh_addPolygon(mesh, polygon)
    return mesh
end
function drawMesh(mesh)
    K.Renderer_pushDataArrayForMesh(renderer, mesh, 0)
    K.Renderer_pushDataArrayForMesh(renderer, mesh, 3)
    K.Renderer_drawArrays(renderer, K.Mesh_getMeshType(mesh))
end
function draw(mesh, texture)
    K.Renderer_setTexture(renderer, texture)
    drawMesh(mesh)
end
function begin2D(r, g, b)
    K.Renderer_setClearColor(renderer, r, g, b)
    K.Renderer_BeginRender(renderer)
    K.Renderer_setOrthoMode(renderer)
    K.Renderer_enableDepthTest(renderer, false)
end
)"),
            "");
    }

    LuaTestState lua;
};

} // namespace KorvTest
