/*
 * These tests drive the API-independent part of Renderer through RecordingRenderer, which logs
 * calls by name and keeps the arrays pushed to it, so results can be checked without drawing. They
 * cover starting state, setters, light lists, cached mesh arrays, billboard matrices, ray picking
 * and automatic shader parameters. Each test builds its own renderer, so no state passes between
 * tests, but order matters inside one: the camera matrix has to be set before lights are sorted or
 * a polygon is picked. Winding runs through the picking tests, since the vertex order of a polygon
 * decides whether a ray hits it.
 */
#include "KorvMesh.h"
#include "KorvRecordingRenderer.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korvid;
using KorvTest::RecordingRenderer;

namespace {

// Overrides the four-double clear colour to see the Color form reach it.
class ClearColorSpy : public RecordingRenderer {
public:
    // Declaring this overload hides the inherited ones of the same name, so the using declaration
    // below is needed for the one-argument Color call to compile.
    void setClearColor(double r, double g, double b, double a) override
    {
        // The count shows that the virtual call arrived; passing the values on to the base keeps
        // clearColor up to date, which the test reads afterwards.
        seen++;
        Renderer::setClearColor(r, g, b, a);
    }
    using Renderer::setClearColor;
    int seen = 0;
};

// Only importance, position and type vary between the lights made here. Passing another type gives
// a spot light or one of an unlisted type with otherwise equal values, and no shadow matrix is
// supplied.
void addAreaLight(Renderer& renderer, int importance, Vector3 position, int type = LIGHT_AREA)
{
    renderer.addLight(importance, position, Vector3(0, 0, -1), type, Color(1.0, 0.5, 0.25, 0.1), Color(), 1, 0, 0, 1,
        45, 0, false, nullptr, nullptr);
}

// Vertex order is kept as given, because it sets the winding that the picking tests depend on. The
// polygon is allocated with new: the picking tests hold it in a unique_ptr, while the mesh test
// hands it to addPolygon.
Polygon* triangle(Vector3 a, Vector3 b, Vector3 c)
{
    Polygon* polygon = new Polygon();
    polygon->addVertex(a.x, a.y, a.z);
    polygon->addVertex(b.x, b.y, b.z);
    polygon->addVertex(c.x, c.y, c.z);
    return polygon;
}

} // namespace

TEST(Renderer, FreshStateDefaults)
{
    RecordingRenderer renderer;
    // The default is the float 0.2f widened to double, about 0.200000003, so an exact comparison
    // with the double 0.2 would fail.
    EXPECT_EQ(renderer.clearColor.r, static_cast<double>(0.2f));
    EXPECT_EQ(renderer.clearColor.g, 0.20000000298023224);
    EXPECT_EQ(renderer.clearColor.b, static_cast<double>(0.2f));
    EXPECT_EQ(renderer.clearColor.a, 0);
    EXPECT_EQ(renderer.ambientColor.r, 0);
    EXPECT_EQ(renderer.ambientColor.a, 1);
    EXPECT_EQ(renderer.fov, 45);
    EXPECT_EQ(renderer.exposureLevel, 1);
    EXPECT_EQ(renderer.textureFilteringMode, 1);
    EXPECT_EQ(renderer.getRenderMode(), 0);
    EXPECT_TRUE(renderer.shadersEnabled);
    EXPECT_TRUE(renderer.doClearBuffer);
    EXPECT_FALSE(renderer.isScissorEnabled());
    Rectangle box = renderer.getScissorBox();
    EXPECT_EQ(box.x + box.y + box.w + box.h, 0);
    EXPECT_EQ(renderer.getNumLights(), 0);
    EXPECT_EQ(renderer.getXRes(), 0);
    EXPECT_EQ(renderer.getViewportWidth(), 0);
    EXPECT_TRUE(renderer.calls.empty()); // construction draws nothing
}

TEST(Renderer, ColoursAndViewportSetters)
{
    ClearColorSpy renderer;
    // The Color form has to go through the virtual four-double form; if it wrote clearColor
    // directly, seen would stay 0 and a subclass would miss the change.
    renderer.setClearColor(Color(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(renderer.seen, 1);
    EXPECT_EQ(renderer.clearColor.b, 0.3);

    // Alpha is moved away from 1 first, so that the three-argument setter can be seen to put it
    // back to 1.
    renderer.ambientColor.a = 0.5;
    renderer.setAmbientColor(0.5, 0.5, 0.5);
    EXPECT_EQ(renderer.ambientColor.a, 1);
    // The lookup returns the address of the live member, not of a copy, so whoever holds it sees
    // later colour changes. Names are matched with case, and an unknown name gives null.
    EXPECT_EQ(renderer.getDataPointerForName("ambient_color"), &renderer.ambientColor);
    EXPECT_EQ(renderer.getDataPointerForName("Ambient_color"), nullptr);

    renderer.setFOV(60);
    renderer.setViewportSize(640, 480);
    renderer.setViewportSizeAndFOV(800, 600, 30);
    // Each of the three setters resets the viewport once. If the combined setter were built from
    // the other two, the count would be 4 instead of 3.
    EXPECT_EQ(renderer.count("resetViewport"), 3);
    EXPECT_EQ(renderer.fov, 30);
    EXPECT_EQ(renderer.getViewportWidth(), 800);
    EXPECT_EQ(renderer.getViewportHeight(), 600);

    renderer.setCameraPosition(Vector3(1, 2, 3));
    EXPECT_EQ(renderer.cameraPosition.y, 2);
    // The modelview matrix holds the inverse of the camera placement: a camera at z = 3 shifts the
    // world by -3.
    EXPECT_EQ(renderer.modelview.getPosition().z, -3);

    renderer.enableScissor(true);
    Rectangle box;
    box.setRect(1, 2, 3, 4);
    renderer.setScissorBox(box);
    EXPECT_TRUE(renderer.isScissorEnabled());
    EXPECT_EQ(renderer.getScissorBox().h, 4);
}

TEST(Renderer, LightsAreSplitByType)
{
    RecordingRenderer renderer;
    Matrix4 shadowMatrix;
    // A position of (7, 8, 9) makes the matrix recognisable later, when the light's textureMatrix
    // must report y = 8.
    shadowMatrix.setPosition(7, 8, 9);
    renderer.addLight(2, Vector3(1, 0, 0), Vector3(0, -1, 0), LIGHT_SPOT, Color(0.5, 0.25, 1.0, 0.5),
        Color(0.1, 0.2, 0.3, 0.4), 1, 2, 3, 4, 30, 5, true, &shadowMatrix, nullptr);
    // With the spot light above, this gives one area light, two spot lights and one light of type
    // 7. The last belongs to neither typed list but still counts in the full one, hence 4 lights
    // in total against 1 and 2.
    addAreaLight(renderer, 0, Vector3());
    addAreaLight(renderer, 0, Vector3(), LIGHT_SPOT);
    addAreaLight(renderer, 0, Vector3(), 7);

    EXPECT_EQ(renderer.getNumLights(), 4);
    EXPECT_EQ(renderer.getNumAreaLights(), 1);
    EXPECT_EQ(renderer.getNumSpotLights(), 2);
    EXPECT_EQ(renderer.getLights().size(), 4u);
    ASSERT_EQ(renderer.getSpotLights().size(), 2u);
    const LightInfo& spot = renderer.getSpotLights()[0];
    // The light colour is stored as a vector, so z is the blue component, here 1.0. The specular
    // colour stays a Color and keeps its alpha of 0.4.
    EXPECT_EQ(spot.color.z, 1.0);
    EXPECT_EQ(spot.specularColor.a, 0.4);
    EXPECT_EQ(spot.textureMatrix.getPosition().y, 8);
    EXPECT_EQ(spot.lightImportance, 2);
    EXPECT_EQ(spot.quadraticAttenuation, 3);
    EXPECT_TRUE(spot.shadowsEnabled);
    EXPECT_EQ(renderer.getAreaLights()[0].textureMatrix.m[3][1], 0); // identity without a matrix

    renderer.clearLights();
    // Counts cannot be negative, so a sum of zero means that the full list and both typed lists
    // were emptied.
    EXPECT_EQ(renderer.getNumLights() + renderer.getNumAreaLights() + renderer.getNumSpotLights(), 0);
    EXPECT_TRUE(renderer.getLights().empty());
}

TEST(Renderer, LightsSortByImportanceThenDistanceInViewSpace)
{
    RecordingRenderer renderer;
    addAreaLight(renderer, 5, Vector3(0, 0, 1));
    addAreaLight(renderer, 9, Vector3(0, 0, 100));
    addAreaLight(renderer, 5, Vector3(0, 0, 0.5));
    // From the camera at z = 10 the two lights of importance 5 lie 9 and 9.5 away.
    Matrix4 camera;
    camera.setPosition(0, 0, 10);
    // Distances are measured with the current camera, so it must be set before sortLights, and a
    // later camera move needs another sort.
    renderer.setCameraMatrix(camera);
    renderer.sortLights();
    const std::vector<LightInfo>& sorted = renderer.getAreaLights();
    ASSERT_EQ(sorted.size(), 3u);
    // Importance 9 comes first although that light is 90 away from the camera; distance only
    // settles ties, with the nearer light in front.
    EXPECT_EQ(sorted[0].lightImportance, 9);
    EXPECT_EQ(sorted[1].position.z, 1);
    EXPECT_EQ(sorted[2].position.z, 0.5);

    // From the other side the order of the pair turns round.
    camera.setPosition(0, 0, -10);
    // Now the pair lies 11 and 10.5 away, so the light at z = 0.5 moves ahead of the one at z = 1.
    renderer.setCameraMatrix(camera);
    renderer.sortLights();
    EXPECT_EQ(renderer.getAreaLights()[1].position.z, 0.5);
    EXPECT_EQ(renderer.getLights()[0].position.z, 1); // the full list keeps its order
}

TEST(Renderer, CachedStreamsRebuildOnlyWhenDirtyOrMissing)
{
    RecordingRenderer renderer;
    Mesh mesh(MESH_TRIANGLES);
    mesh.addPolygon(triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));

    // The first push finds no usable array, so it creates one, stores it in the mesh, clears the
    // dirty flag and then hands it to the renderer.
    renderer.pushDataArrayForMesh(&mesh, RENDER_ARRAY_POSITIONS);
    RenderDataArray* first = mesh.getRenderArray(RENDER_ARRAY_POSITIONS);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 3);
    EXPECT_FALSE(mesh.isArrayDirty(RENDER_ARRAY_POSITIONS));

    // Nothing changed since the last push, so the same array must be sent again: the creation
    // count stays at 1 and the pointer is unchanged.
    renderer.pushDataArrayForMesh(&mesh, RENDER_ARRAY_POSITIONS);
    EXPECT_EQ(renderer.count("createRenderDataArrayForMesh"), 1);
    EXPECT_EQ(mesh.getRenderArray(RENDER_ARRAY_POSITIONS), first);

    // A clean slot without an array is built too.
    renderer.pushDataArrayForMesh(&mesh, 9);
    EXPECT_EQ(renderer.count("createRenderDataArrayForMesh"), 2);
    ASSERT_NE(mesh.getRenderArray(9), nullptr);
    // The array for this slot is empty, yet it is stored and pushed like the others.
    EXPECT_EQ(mesh.getRenderArray(9)->size, 0);

    // The edit goes straight into the vertex, so the array is marked dirty by hand; that is what
    // makes the next push rebuild it instead of sending the old coordinates.
    mesh.getPolygon(0)->getVertex(0)->x = 5;
    mesh.dirtyArray(RENDER_ARRAY_POSITIONS);
    renderer.pushDataArrayForMesh(&mesh, RENDER_ARRAY_POSITIONS);
    EXPECT_EQ(renderer.count("createRenderDataArrayForMesh"), 3);
    EXPECT_FALSE(mesh.isArrayDirty(RENDER_ARRAY_POSITIONS));
    // Element 0 is the x of the first vertex, stored as a float, and shows that the rebuild read
    // the edited mesh.
    EXPECT_EQ(mesh.getRenderArray(RENDER_ARRAY_POSITIONS)->arrayData[0], 5.0f);

    // Four pushes were made: positions twice, slot 9, then positions again after the edit. Reused
    // arrays are pushed as well, not just new ones.
    ASSERT_EQ(renderer.pushedArrays.size(), 4u);
    EXPECT_EQ(renderer.pushedArrays[1], first);
    EXPECT_EQ(renderer.pushedArrays[3], mesh.getRenderArray(RENDER_ARRAY_POSITIONS));

    // Index 16 is ignored without a push, so the record stays at four entries.
    renderer.pushDataArrayForMesh(&mesh, 16);
    EXPECT_EQ(renderer.pushedArrays.size(), 4u);
}

TEST(Renderer, BillboardKeepsTranslation)
{
    RecordingRenderer renderer;
    // The first two rows turn the axes by a quarter about z, and the last row holds the
    // translation (4, 5, 6).
    Matrix4 rotated(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1);
    renderer.setModelviewMatrix(rotated);
    // The rotation part becomes the identity while the last row stays: m[0][1] goes from 1 to 0
    // and m[1][1] from 0 to 1, so the object faces the camera from where it stood.
    renderer.billboardMatrix();
    EXPECT_EQ(renderer.modelview.m[0][1], 0);
    EXPECT_EQ(renderer.modelview.m[1][1], 1);
    EXPECT_EQ(renderer.modelview.getPosition().y, 5);
    EXPECT_EQ(renderer.modelview.m[3][3], 1);

    // The scale lands on the diagonal and leaves the translation alone: z remains 6 rather than
    // becoming 24.
    renderer.billboardMatrixWithScale(Vector3(2, 3, 4));
    EXPECT_EQ(renderer.modelview.m[1][1], 3);
    EXPECT_EQ(renderer.modelview.m[2][2], 4);
    EXPECT_EQ(renderer.modelview.getPosition().z, 6);
}

TEST(Renderer, RayTriangleHitsOneWindingWithTolerances)
{
    RecordingRenderer renderer;
    const Vector3 down(0, 0, -1);
    // The value -7 is a marker: a miss must leave the hit point untouched, so callers may only
    // read it after a true result.
    Vector3 hit(-7, -7, -7);
    // Seen from the ray's side this triangle is listed counter-clockwise and is missed. The same
    // corners in the opposite order are hit, at (0.2, 0.2, 0).
    EXPECT_FALSE(renderer.rayTriangleIntersect(
        Vector3(0.2, 0.2, 5), down, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), &hit));
    EXPECT_EQ(hit.x, -7);
    ASSERT_TRUE(renderer.rayTriangleIntersect(
        Vector3(0.2, 0.2, 5), down, Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0), &hit));
    EXPECT_NEAR(hit.x, 0.2, 1e-12);
    EXPECT_NEAR(hit.y, 0.2, 1e-12);
    EXPECT_NEAR(hit.z, 0, 1e-12);

    // With the triangle (0,1,0), (1,0,0), (0,0,0) and this ray, u = x, v = 1 - x - y and u + v = 1 - y.
    struct Case {
        const char* name;
        Vector3 origin;
        bool hits;
    };
    // The limits on u, v and u + v have a small slack, so that rays along a shared edge do not
    // slip between triangles. For x = 0.5 and y = 0.5005, v is -0.0005 and still hits, while y =
    // 0.502 gives -0.002 and misses. Likewise u + v may reach 1.0009 but not 1.002. Distance has
    // no such slack: it must be greater than zero, so a plane at or behind the origin is missed.
    const Case cases[] = {
        {"u slightly below zero", Vector3(-0.0005, 0.5, 1), true},
        {"u too far below zero", Vector3(-0.002, 0.5, 1), false},
        {"v slightly below zero", Vector3(0.5, 0.5005, 1), true},
        {"v too far below zero", Vector3(0.5, 0.502, 1), false},
        {"u + v just above one", Vector3(0.5, -0.0009, 1), true},
        {"u + v too far above one", Vector3(0.5, -0.002, 1), false},
        {"hit behind the origin", Vector3(0.2, 0.2, -1), false},
        {"hit at the origin", Vector3(0.2, 0.2, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            renderer.rayTriangleIntersect(c.origin, down, Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0), &hit),
            c.hits)
            << c.name;
    }
}

TEST(Renderer, PickingTriesWindingsInOrder)
{
    RecordingRenderer renderer;
    renderer.Resize(100, 100);
    Matrix4 camera;
    camera.setPosition(0.2, 0.2, 5);
    renderer.setCameraMatrix(camera);
    // The ray starts at the camera and follows this direction, so these cases choose the point to
    // hit by moving the camera while the pixel stays at (50, 50).
    renderer.pickingRay = Vector3(0, 0, -1);

    std::unique_ptr<Polygon> counterClockwise(triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    std::unique_ptr<Polygon> clockwise(triangle(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0)));
    Matrix4 identity;
    // The four flags of the call are, in order, orthographic projection, trying both windings,
    // billboard and reversed winding. Only the second and the last vary here, and the final null
    // means no adjustment matrix.
    auto pick = [&](Polygon* polygon, bool both, bool reverse) {
        return renderer.test2DCoordinateInPolygon(50, 50, polygon, identity, false, both, false, reverse, nullptr);
    };
    // With both flags off, only the triangle listed clockwise from the camera is hit. The both
    // flag tries the opposite winding after a miss, and the reverse flag swaps which winding is
    // tried first, so reverse alone turns the two results round.
    EXPECT_FALSE(pick(counterClockwise.get(), false, false));
    EXPECT_TRUE(pick(clockwise.get(), false, false));
    EXPECT_TRUE(pick(counterClockwise.get(), true, false));
    EXPECT_TRUE(pick(counterClockwise.get(), false, true));
    EXPECT_FALSE(pick(clockwise.get(), false, true));
    EXPECT_TRUE(pick(clockwise.get(), true, true));

    // Quads: listed counter-clockwise seen from +z, they are hit first only when reversed.
    Polygon quad;
    quad.addVertex(0, 0, 0);
    quad.addVertex(1, 0, 0);
    quad.addVertex(1, 1, 0);
    quad.addVertex(0, 1, 0);
    for (Vector3 through : {Vector3(0.7, 0.2, 5), Vector3(0.2, 0.7, 5)}) { // each of its two triangles
        camera.setPosition(through.x, through.y, through.z);
        renderer.setCameraMatrix(camera);
        // For this quad the plain call hits and reverse alone misses, the opposite of the
        // counter-clockwise triangle above. The two ray positions lie below and above the diagonal
        // from (0, 0) to (1, 1).
        EXPECT_TRUE(pick(&quad, false, false));
        EXPECT_FALSE(pick(&quad, false, true));
        EXPECT_TRUE(pick(&quad, true, true));
    }

    Polygon pentagon;
    for (int i = 0; i < 5; ++i)
        pentagon.addVertex(std::cos(i * 1.2566), std::sin(i * 1.2566), 0);
    // Earlier projections are cleared so that the count concerns the pentagon alone. The camera
    // still stands over (0.2, 0.7), about 0.73 from the centre and inside the shape, so the
    // refusal is due to its five vertices and comes before any ray is projected.
    renderer.calls.clear();
    EXPECT_FALSE(pick(&pentagon, true, false));
    EXPECT_EQ(renderer.count("projectRayFrom2DCoordinate"), 0);
}

TEST(Renderer, PickingWithOrthoTransformAndAdjustment)
{
    RecordingRenderer renderer;
    renderer.Resize(200, 100);
    // The view is 20 by 10 units over 200 by 100 pixels, so one unit is 10 pixels, with the origin
    // at pixel (100, 50) and pixel y running downwards.
    renderer._setOrthoMode(20, 10);
    Matrix4 camera;
    camera.setPosition(0, 0, 50);
    renderer.setCameraMatrix(camera);

    // A unit triangle moved to (3, 2) by its transform; pixel (136, 24) maps to (3.6, 2.6).
    std::unique_ptr<Polygon> face(triangle(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0)));
    Matrix4 transform;
    transform.setPosition(3, 2, 0);
    // Relative to the moved triangle the point is (0.6, 0.6). The sum 1.2 is over 1, so it falls
    // outside the slanted edge.
    EXPECT_FALSE(
        renderer.test2DCoordinateInPolygon(136, 24, face.get(), transform, true, false, false, false, nullptr));
    // Pixel (132, 28) maps to (3.2, 2.2), which is (0.2, 0.2) within the triangle and therefore a
    // hit.
    EXPECT_TRUE(renderer.test2DCoordinateInPolygon(132, 28, face.get(), transform, true, false, false, false, nullptr));

    Matrix4 adjust;
    adjust.setPosition(-3, -2, 0); // applied before the transform
    // The adjustment cancels the transform and brings the triangle back to the origin. Pixel (102,
    // 48) maps to (0.2, 0.2) and hits, while the pixel that hit before now misses.
    EXPECT_TRUE(renderer.test2DCoordinateInPolygon(102, 48, face.get(), transform, true, false, false, false, &adjust));
    EXPECT_FALSE(
        renderer.test2DCoordinateInPolygon(132, 28, face.get(), transform, true, false, false, false, &adjust));
}

TEST(Renderer, BillboardPickingRunsInViewSpace)
{
    RecordingRenderer renderer;
    renderer.Resize(100, 100);
    // The camera looks down -x (its own x axis is world -z) from beside the world origin, where
    // the billboard stands: turned to face the camera, the triangle lies across the ray.
    Matrix4 camera(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0.2, -0.2, 1);
    renderer.setCameraMatrix(camera);
    renderer.pickingRay = Vector3(-1, 0, 0);
    std::unique_ptr<Polygon> face(triangle(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0)));
    Matrix4 transform;
    // In view space the world origin lies at (-0.2, -0.2, -10), so the ray through the view's
    // centre meets the unrotated triangle at its local point (0.2, 0.2).
    EXPECT_TRUE(renderer.test2DCoordinateInPolygon(0, 0, face.get(), transform, false, false, true, false, nullptr));
    // Without the billboard flag the triangle stays in the plane z = 0, and the ray runs parallel
    // to it at z = -0.2, so it cannot hit.
    EXPECT_FALSE(renderer.test2DCoordinateInPolygon(0, 0, face.get(), transform, false, false, false, false, nullptr));
}

namespace {

class TestShader : public Shader {
public:
    TestShader()
        : Shader(MODULE_SHADER)
    {
    }
    // The binding is newly allocated for the caller; the test keeps it in a unique_ptr.
    Made<ShaderBinding> createBinding() override { return new ShaderBinding(this); }
};

// The type is the same for all declarations because the test compares only names and data
// pointers.
ProgramParam param(const char* name, bool isAuto)
{
    ProgramParam declared;
    declared.name = name;
    declared.typeName = "Color";
    declared.isAuto = isAuto;
    return declared;
}

} // namespace

TEST(Renderer, AutomaticShaderParametersPointAtRendererState)
{
    RecordingRenderer renderer;
    TestShader shader;
    shader.fpParams = {param("time", true), param("ambient_color", true), param("tint", false), param("x", true)};
    shader.vpParams = {param("ambient_color", true)};
    std::unique_ptr<ShaderBinding> binding(shader.createBinding());
    // This x exists before the call, to show that an automatic x is added again rather than merged
    // with it.
    binding->addLocalParam("x", nullptr);

    // One parameter is appended per automatic declaration, fragment list first and vertex list
    // second: 1 existing + 3 + 1 = 5. The non-automatic tint is skipped. Names the renderer does
    // not know, time and x, get null data, while both ambient_color entries share the address of
    // the renderer's colour.
    renderer.setRendererShaderParams(&shader, binding.get());
    ASSERT_EQ(binding->getNumLocalParams(), 5u);
    const char* names[] = {"x", "time", "ambient_color", "x", "ambient_color"};
    void* data[] = {nullptr, nullptr, &renderer.ambientColor, nullptr, &renderer.ambientColor};
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(binding->getLocalParam(i)->name, String(names[i])) << i;
        EXPECT_EQ(binding->getLocalParam(i)->data, data[i]) << i;
    }
}
