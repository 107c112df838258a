// One frame of the whole stack: the platform core's window and GL context, content
// mounted from a folder and scanned, a textured mesh drawn through a GLSL material and
// a text label, read back from the frame the window swaps in.

#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvLabel.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRenderDataArray.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvScreen.h"
#include "KorvSwapCapture.h"
#include "KorvTestSupport.h"
#include "KorvTexture.h"
#include "KorvWin32TestCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

// Uses the built-in matrix and texture coordinate, so the renderer's own matrices and the pushed
// arrays reach it without further uniforms.
const char* const SHADED_VERTEX = R"(
varying vec2 uv;
void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// The uniform names diffuse and tint have to match the texture and parameter names in the material
// description below.
const char* const SHADED_FRAGMENT = R"(
uniform sampler2D diffuse;
uniform vec4 tint;
varying vec2 uv;
void main() { gl_FragColor = texture2D(diffuse, uv) * tint; }
)";

// The shader gives tint a default of white and the material overrides it with half red, so the
// picture shows whether the material's own value arrives. File names and the texture path must
// agree with what writeContent writes.
const char* const LOOK_DESCRIPTION = R"(<file>
    <shaders>
        <shader type="glsl" name="Shaded">
            <vp source="Shaded.vert"/>
            <fp source="Shaded.frag"><params><param name="tint" type="Color" default="1 1 1 1"/></params></fp>
        </shader>
    </shaders>
    <materials>
        <material name="Look">
            <shader name="Shaded">
                <params><param name="tint" type="Color" value="0.5 1 1 1"/></params>
                <textures><texture name="diffuse">game/tile.png</texture></textures>
            </shader>
        </material>
    </materials>
</file>)";

// A quad from (left, top) to (right, bottom) with texture coordinates 0 to 1.
std::unique_ptr<Mesh> quad(double left, double top, double right, double bottom)
{
    auto mesh = std::make_unique<Mesh>(MESH_QUADS);
    auto* polygon = new Polygon();
    // The corners go round the outline, as a quad needs. The last two numbers are the texture
    // coordinates, with 0 for v at the top edge.
    polygon->addVertex(left, top, 0, 0, 0);
    polygon->addVertex(right, top, 0, 1, 0);
    polygon->addVertex(right, bottom, 0, 1, 1);
    polygon->addVertex(left, bottom, 0, 0, 1);
    mesh->addPolygon(polygon);
    return mesh;
}

void drawMesh(Renderer* renderer, Mesh* mesh)
{
    // Both arrays must be pushed before drawArrays, which is told only the mesh type.
    renderer->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
    renderer->pushDataArrayForMesh(mesh, RENDER_ARRAY_TEXCOORDS);
    renderer->drawArrays(mesh->getMeshType());
}

// The left half of the screen shows the shaded mesh, the right half the label.
class PictureScreen : public Screen {
public:
    // The material and texture are borrowed, and the test deletes the texture itself; the two
    // quads belong to the screen.
    Material* material = nullptr;
    Texture* labelTexture = nullptr;
    std::unique_ptr<Mesh> meshQuad;
    std::unique_ptr<Mesh> labelQuad;

    void Render() override
    {
        Renderer* renderer = CoreServices::getInstance()->getRenderer();
        // White leaves the colours of the texture and the label as they are.
        renderer->setVertexColor(1, 1, 1, 1);
        renderer->applyMaterial(material, nullptr, 0);
        drawMesh(renderer, meshQuad.get());
        // Ends the material's shader before the label is drawn, so the label does not pass through
        // the tint.
        renderer->clearShader();

        renderer->setBlendingMode(BLEND_NORMAL);
        renderer->setTexture(labelTexture);
        drawMesh(renderer, labelQuad.get());
        renderer->setTexture(nullptr);
    }
};

struct Rgb {
    int r, g, b;
};

class FirstPicture : public KorvTest::Win32CoreFixture {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    void writeContent()
    {
        content.write("game/Shaded.vert", SHADED_VERTEX);
        content.write("game/Shaded.frag", SHADED_FRAGMENT);
        content.write("game/look.mat", LOOK_DESCRIPTION);
        content.write("game/sans.ttf", KorvTest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        Image tile(4, 4, Image::IMAGE_RGBA);
        // The channels run from 0 to 1, so 128 / 255 stores a green of 128, the value the test
        // reads back.
        tile.fill(1.0, 128.0 / 255.0, 0.0, 1.0);
        content.write("game/tile.png", "");
        ASSERT_TRUE(tile.savePNG(content.file("game/tile.png").c_str()));
    }

    // The frame that the last swap showed, bottom row first.
    static std::vector<Rgb> frameOf(const KorvTest::SwapCapture& capture)
    {
        std::vector<Rgb> frame;
        // Pixels are stored row by row, which puts (x, y) at y * WIDTH + x; the test relies on
        // that.
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                KorvTest::SwapCapture::Pixel pixel = capture.pixel(x, y);
                frame.push_back({pixel.r, pixel.g, pixel.b});
            }
        }
        return frame;
    }

    KorvTest::TempDir content;
};

TEST_F(FirstPicture, ShadedTexturedMeshAndTextReachTheWindow)
{
    // The files must exist before the folder is mounted, and it must be mounted before the scan
    // that makes the material and font available by name.
    writeContent();
    openCore(WIDTH, HEIGHT);
    CoreServices* services = core->getServices();
    ResourceManager* resources = services->getResourceManager();
    ASSERT_TRUE(resources->addArchive(content.path()));
    resources->addDirResource("game", true);

    auto* look = static_cast<Material*>(resources->getResource(Resource::RESOURCE_MATERIAL, "Look"));
    ASSERT_NE(look, nullptr);
    Font* sans = services->getFontManager()->getFontByName("sans");
    ASSERT_NE(sans, nullptr);
    Label label(sans, "Hello", 48, Label::ANTIALIAS_FULL, false);

    PictureScreen screen;
    screen.material = look;
    screen.labelTexture = services->getMaterialManager()->createTextureFromImage(&label, true, false);
    screen.meshQuad = quad(0, 0, WIDTH / 2.0, HEIGHT);
    // The label starts at x = 160, where the mesh ends, and keeps its own size, so its texture is
    // not stretched.
    screen.labelQuad = quad(WIDTH / 2.0, 0, WIDTH / 2.0 + label.getWidth(), label.getHeight());
    // On black, a bright pixel outside the label can only be something drawn by mistake.
    services->getRenderer()->setClearColor(0, 0, 0, 1);

    // Has to exist before the update, since it takes the frame at the moment of the swap.
    KorvTest::SwapCapture capture;
    ASSERT_TRUE(core->Update());
    ASSERT_EQ(capture.swaps(), 1);
    std::vector<Rgb> frame = frameOf(capture);

    // Texture (255, 128, 0) times the material's tint (0.5, 1, 1).
    const Rgb mesh = frame[(HEIGHT / 2) * WIDTH + WIDTH / 4];
    // The sample is at (80, 120), the middle of the mesh. Red is 255 * 0.5 = 127.5, which no byte
    // can hold, hence the tolerance of 2.
    EXPECT_NEAR(mesh.r, 128, 2);
    EXPECT_NEAR(mesh.g, 128, 2);
    EXPECT_NEAR(mesh.b, 0, 2);

    int textPixels = 0, strayPixels = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = WIDTH / 2; x < WIDTH; ++x) {
            const Rgb& pixel = frame[y * WIDTH + x];
            // Rows count up from the bottom while the label hangs from the top, so y is turned
            // round: row 239 is 0 from the top.
            const bool inLabel = x < WIDTH / 2 + static_cast<int>(label.getWidth())
                && HEIGHT - 1 - y < static_cast<int>(label.getHeight());
            const bool lit = pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
            (inLabel ? textPixels : strayPixels) += lit;
        }
    }
    EXPECT_GT(textPixels, 100) << "the label's glyphs are drawn";
    EXPECT_EQ(strayPixels, 0) << "nothing is drawn outside the label";

    // The material manager made the texture and must still be alive to delete it, so this comes
    // before the core ends.
    services->getMaterialManager()->deleteTexture(screen.labelTexture);
}

} // namespace
