// The content that ships with the program, as the real program meets it at start-up.
#include "KorvImage.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KorvTest::TanselSession;

// The lines of the text that speak of an error, in any letter case.
std::vector<std::string> errorLines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("error") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

TEST(DefaultContent, StartUpLogsNoErrorAndNothingOfTheMissingOptionalModArchive)
{
    TanselSession session({});
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output();
    session.pressKey(XK_F4);
    ASSERT_EQ(session.waitForExit(), 0) << session.output();

    const std::string output = session.output();
    EXPECT_NE(output.find("Added archive: Internal/default.pak\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("mod.zip"), std::string::npos) << output;
    EXPECT_EQ(errorLines(output), std::vector<std::string>{}) << output;
    EXPECT_EQ(errorLines(session.log()), std::vector<std::string>{}) << session.log();
}

// A game's first room builds a 3D scene with the standard materials: a sphere lit from the
// front left, a still particle and a box showing its own texture. All stand about 6 units
// ahead of the camera (45 degrees high) in the 640 x 400 window: the sphere of radius 1
// centred 1.8 to the left, the particle of size 2 centred 2 to the right, the box's front
// face (side 1.2) centred 1.6 up.
const char* const kShowcaseRoom = R"(
local K = Korvcore
local scene = K.Scene()
K.Scene_set_ownsChildren(scene, true)
K.Scene_set_ambientColor(scene, K.Color(0.3, 0.3, 0.3, 1))

local sphere = K.ScenePrimitive(2, 1, 32, 32)
K.Entity_setColor(sphere, 1, 0.6, 0.2, 1)
K.Entity_setPosition(sphere, -1.8, 0, -6)
K.SceneMesh_setMaterialByName(sphere, "LitDiffuse")
K.Scene_addEntity(scene, sphere)
local light = K.SceneLight(0, scene, 1, 1, 0, 0)
K.Entity_setPosition(light, -6, 0, -3)
K.Scene_addLight(scene, light)

local box = K.ScenePrimitive(0, 1.2, 1.2, 1.2)
K.Entity_setPosition(box, 0, 1.6, -6.6)
K.SceneMesh_loadTexture(box, "default/default.png", false)
K.SceneMesh_setMaterialByName(box, "Unlit")
K.Scene_addEntity(scene, box)

local still = K.Vector3(0, 0, 0)
local emitter = K.SceneParticleEmitter("Particle", 0, 0, 100, 1, still, still, still, still)
K.Entity_setPosition(emitter, 2, -1, -5)
K.Scene_addEntity(scene, emitter)
local particles = K.SceneParticleEmitter_getEmitter(emitter)
K.ParticleEmitter_set_particleSize(particles, 2)
K.ParticleEmitter_set_rotationSpeed(particles, 0)
K.ParticleEmitter_Trigger(particles)
debugPrint("Showcase ready")
)";

class StandardMaterials : public testing::Test {
protected:
    void SetUp() override
    {
        session.writeRoom("showcase", {{"onLoad.lua", kShowcaseRoom}});
        session.start();
        ASSERT_TRUE(session.waitForLog("Showcase ready")) << session.output();
        shot = session.takeScreenshot();
        ASSERT_NE(shot, nullptr) << session.output();
        ASSERT_EQ(shot->getWidth(), 640);
        ASSERT_EQ(shot->getHeight(), 400);
    }

    // The pixel of the scene point (x, y) on the plane 6 units ahead.
    Korvid::Color pixelOf(double x, double y) const
    {
        constexpr double halfHeight = 6 * 0.41421356237; // tan(22.5 degrees)
        const double halfWidth = halfHeight * 640 / 400;
        return shot->getPixel(
            static_cast<int>(320 + 320 * x / halfWidth), static_cast<int>(200 + 200 * y / halfHeight));
    }

    TanselSession session{TanselSession::Setup{}};
    std::unique_ptr<Korvid::Image> shot;
};

TEST_F(StandardMaterials, LitDiffuseShowsTheLightsSideBrightAndTheFarSideInTheAmbientColour)
{
    const Korvid::Color lit = pixelOf(-1.8 - 0.6, 0);
    const Korvid::Color dark = pixelOf(-1.8 + 0.6, 0);
    EXPECT_GT(lit.r, 0.85) << "the side facing the light";
    EXPECT_NEAR(lit.g / lit.r, 0.6, 0.05) << "in the sphere's own colour";
    EXPECT_NEAR(dark.r, 0.3, 0.05) << "the far side takes the ambient light only";
    EXPECT_NEAR(dark.g, 0.18, 0.05);
    EXPECT_NEAR(dark.b, 0.06, 0.05);
}

TEST_F(StandardMaterials, ParticleIsASoftRoundDotNotAPlainQuad)
{
    const Korvid::Color background = pixelOf(0, -2);
    const Korvid::Color centre = pixelOf(2, 0);
    EXPECT_GT(centre.r, 0.9) << "the dot's opaque middle";
    const Korvid::Color halfway = pixelOf(2 + 0.5, 0);
    EXPECT_GT(halfway.r, background.r + 0.1) << "the dot fades out";
    EXPECT_LT(halfway.r, centre.r - 0.2);
    for (const double dx : {-0.85, 0.85}) {
        for (const double dy : {-0.85, 0.85}) {
            const Korvid::Color corner = pixelOf(2 + dx, dy);
            EXPECT_NEAR(corner.r, background.r, 0.02) << "the quad's corner at " << dx << ", " << dy;
        }
    }
}

// The fallback texture is a checker of magenta and dark grey squares.
TEST_F(StandardMaterials, UnlitShowsTheMeshsOwnTextureInPlaceOfItsWhite)
{
    int magenta = 0, grey = 0;
    for (double dx = -0.5; dx <= 0.5; dx += 0.05) {
        for (double dy = -0.5; dy <= 0.5; dy += 0.05) {
            const Korvid::Color pixel = pixelOf(dx, 1.6 + dy);
            magenta += pixel.r > 0.8 && pixel.g < 0.2 && pixel.b > 0.8;
            grey += pixel.r < 0.2 && pixel.g < 0.2 && pixel.b < 0.2;
        }
    }
    EXPECT_GT(magenta, 50);
    EXPECT_GT(grey, 50);
}

} // namespace
