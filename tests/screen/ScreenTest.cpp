/*
 * Checks how screens step, draw, filter and pass on input by reading back what a recording
 * renderer was asked to do. Tests build screens, attach probes that log under their own names, and
 * then either call Render directly or let the screen manager's Update draw; constructing a screen
 * is enough for the manager to find it. Two records are compared: log lines picked by prefix, and
 * the names of renderer calls, which are cleared after setup so that only the frame under test
 * counts.
 */
#include "KorvCoreServices.h"
#include "KorvHubRenderer.h"
#include "KorvInputEvent.h"
#include "KorvMaterial.h"
#include "KorvResourceManager.h"
#include "KorvScreen.h"
#include "KorvScreenEvent.h"
#include "KorvScreenManager.h"
#include "KorvTestCore.h"
#include "KorvTestShaders.h"
#include "KorvTexture.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;
using ScreenProbe = KorvTest::Probe<ScreenEntity>;

// A screen that notes its own per-frame step in the renderer's log.
class SteppingScreen : public Screen {
public:
    explicit SteppingScreen(KorvTest::StateRenderer& log)
        : log(log)
    {
    }
    void Update() override { log.note("screen update"); }
    KorvTest::StateRenderer& log;
};

class ScreenTest : public ::testing::Test {
protected:
    // The result keeps the order of the log instead of grouping by prefix, so one comparison also
    // checks how updates, translations and draws interleave.
    Log only(std::initializer_list<std::string> prefixes) const { return renderer.linesStartingWith(prefixes); }

    // Registers a material of `passes` recording shaders under the name; the resource
    // manager owns it.
    Material* addFilterMaterial(const String& name, int passes)
    {
        auto* material = new Material(name);
        material->setResourceName(name);
        // Each pass gets its own shader and binding. With 0 passes the material is still
        // registered under its name but has nothing to draw with, which is the case of the "Empty"
        // filter below.
        for (int i = 0; i < passes; ++i) {
            auto* shader = new KorvTest::RecordingShader();
            material->adoptShader(shader);
            material->addShader(shader, shader->createBinding());
        }
        CoreServices::getInstance()->getResourceManager()->addResource(material);
        return material;
    }

    // Declaration order matters: the hub renderer takes the address of the renderer, so it is
    // built after it and destroyed before it. The core's 640 x 480 differs from the renderer's 800
    // x 600 so that a test can tell which of the two sizes a buffer was given.
    KorvTest::TestCore core{60, 640, 480};
    KorvTest::StateRenderer renderer{800, 600};
    KorvTest::HubRenderer hubRenderer{&renderer};
};

TEST_F(ScreenTest, RenderStepsTheScreenThenRunsTheThreePassesUnderTheOffset)
{
    SteppingScreen screen(renderer);
    ScreenProbe box(renderer, "box");
    screen.addChild(&box);
    box.setPosition(10, 10);
    // The move happens in the update pass. The draw at x = 100 + 20 - 0.5 = 119.5 therefore proves
    // that updating comes before drawing; with the old position it would be 109.5.
    box.onUpdate = [&] { box.setPosition(20, 10); };
    screen.setScreenOffset(100, 200);
    screen.Render();
    // The update pass runs under the screen offset alone, while the two later passes each add the
    // half-unit shift. The last one draws nothing here, so only its translation shows.
    EXPECT_EQ(only({"screen", "translate", "update", "draw"}),
        (Log{"screen update", "translate 100 200", "update box", "translate -0.5 -0.5",
            "draw box at 119.5 209.5 mode 0", "translate -0.5 -0.5"}));
}

TEST_F(ScreenTest, RootShiftsEntitiesHalfAUnitUnlessItSnaps)
{
    Screen screen;
    ScreenProbe box(renderer, "box");
    screen.addEntity(&box);
    box.setPosition(10, 10);
    screen.Render();
    screen.rootEntity.setDefaultScreenOptions(true);
    // The box itself has not changed since the first render, so its matrix is marked stale by hand
    // before the second. The same position 10 then gives 9.5 with the shift and 10 without it.
    box.dirtyMatrix(true);
    screen.Render();
    EXPECT_EQ(only({"draw"}), (Log{"draw box at 9.5 9.5 mode 0", "draw box at 10 10 mode 0"}));
    EXPECT_TRUE(screen.rootEntity.processInputEvents);
}

TEST_F(ScreenTest, RemovedEntityIsNoLongerDrawn)
{
    Screen screen;
    ScreenProbe box(renderer, "box");
    screen.addChild(&box);
    screen.removeChild(&box);
    screen.Render();
    EXPECT_TRUE(only({"draw"}).empty());
    EXPECT_EQ(box.getParentEntity(), nullptr);
}

TEST_F(ScreenTest, ScreensDrawInTheOrderMadeUnderTheirProjection)
{
    Screen first, second, third;
    ScreenProbe a(renderer, "a"), b(renderer, "b"), c(renderer, "c");
    first.addChild(&a);
    second.addChild(&b);
    third.addChild(&c);
    second.setNormalizedCoordinates(true, 2);
    // A disabled screen costs neither a draw nor a projection: three screens exist, but
    // setOrthoMode is counted twice.
    third.enabled = false;
    renderer.calls.clear();
    CoreServices::getInstance()->getScreenManager()->Update();
    EXPECT_EQ(only({"draw"}), (Log{"draw a at -0.5 -0.5 mode 0", "draw b at -0.5 -0.5 mode 0"}));
    EXPECT_EQ(renderer.count("setOrthoMode"), 2);
}

TEST_F(ScreenTest, FilterDrawsTheScreenIntoItsBufferThenEveryPass)
{
    Material* material = addFilterMaterial("Glow", 2);
    // The first pass also renders into one of the material's targets.
    Texture* target = renderer.createFramebufferTexture(64, 32);
    auto* out = new RenderTargetBinding();
    out->mode = RENDER_TARGET_OUT;
    out->texture = target;
    out->width = 64;
    out->height = 32;
    // The target hangs on the material's own binding for pass 0, not on the bindings the screen
    // makes for itself in setScreenShader.
    material->getShaderBinding(0)->addRenderTargetBinding(out);

    Screen screen;
    ScreenProbe box(renderer, "box");
    screen.addChild(&box);
    screen.setScreenShader("Glow");
    ASSERT_TRUE(screen.hasFilterShader());
    EXPECT_EQ(screen.getScreenShaderMaterial(), material);
    // One request, made by setting the filter, is for the screen's own colour buffer; the 64 x 32
    // target created above is not in this list. The assertion stops the test before an empty list
    // is indexed.
    ASSERT_EQ(renderer.renderTargetRequests.size(), 1u);
    EXPECT_EQ(renderer.renderTargetRequests[0].width, 640) << "the core's window size";
    EXPECT_EQ(renderer.renderTargetRequests[0].height, 480);
    EXPECT_FALSE(renderer.renderTargetRequests[0].floatingPoint);

    // The screen holds one local binding per pass, and only the first reads the screen's colour
    // buffer. The casts rely on the material being made of RecordingShader passes.
    const std::vector<ShaderBinding*> bindings = screen.getLocalShaderOptions();
    ASSERT_EQ(bindings.size(), 2u);
    const auto& firstTextures = static_cast<KorvTest::RecordingBinding*>(bindings[0])->textures;
    ASSERT_EQ(firstTextures.size(), 1u);
    EXPECT_EQ(firstTextures[0].first, "screenColorBuffer");
    EXPECT_TRUE(static_cast<KorvTest::RecordingBinding*>(bindings[1])->textures.empty());

    renderer.calls.clear();
    CoreServices::getInstance()->getScreenManager()->Update();
    Log calls;
    for (const std::string& call : renderer.calls) {
        // Drops state calls that would clutter the sequence. rfind with position 0 can match only
        // at the start: it gives 0, so false, for a name beginning with "enable", and npos, so
        // true, for the others.
        if (call != "pushMatrix" && call != "popMatrix" && call != "multModelviewMatrix" && call.rfind("enable", 0)
            && call != "setVertexColor" && call != "setBlendingMode" && call != "translate3D")
            calls.push_back(call);
    }
    // The screen is drawn between the first bind and unbind. Pass one then draws its quad between
    // a second bind and unbind because it has a target, while pass two draws without binding one.
    // Each pass ends with clearShader, loadIdentity and setOrthoMode, so the next starts from a
    // reset state.
    EXPECT_EQ(calls,
        (Log{"setOrthoMode", "bindFrameBufferTexture", "loadIdentity", "unbindFramebuffers", "applyMaterial",
            "bindFrameBufferTexture", "drawScreenQuad", "unbindFramebuffers", "clearShader", "loadIdentity",
            "setOrthoMode", "applyMaterial", "loadIdentity", "drawScreenQuad", "clearShader", "loadIdentity",
            "setOrthoMode"}));
    EXPECT_EQ(only({"draw"}), (Log{"draw box at -0.5 -0.5 mode 0"}));
}

TEST_F(ScreenTest, FilterThatFailsToLoadKeepsThePreviousFilter)
{
    addFilterMaterial("Glow", 1);
    addFilterMaterial("Empty", 0);
    Screen screen;
    screen.setScreenShader("Glow");
    Material* glow = screen.getScreenShaderMaterial();
    testing::internal::CaptureStderr();
    screen.setScreenShader("Missing");
    // "Missing" is not registered at all and "Empty" is found but has no passes; both must leave
    // "Glow" and its single binding in place. Both calls stay inside the stderr capture.
    screen.setScreenShader("Empty");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Missing"), std::string::npos);
    EXPECT_TRUE(screen.hasFilterShader());
    EXPECT_EQ(screen.getScreenShaderMaterial(), glow);
    EXPECT_EQ(screen.getLocalShaderOptions().size(), 1u);
    renderer.calls.clear();
    screen.drawFilter();
    EXPECT_EQ(renderer.count("drawScreenQuad"), 1);
}

TEST_F(ScreenTest, NewFilterReplacesTheBindingsAndReusesTheColourBuffer)
{
    Material* wide = addFilterMaterial("Wide", 3);
    wide->fp16RenderTargets = true;
    addFilterMaterial("Narrow", 1);
    Screen screen;
    screen.setScreenShader("Wide");
    screen.clearScreenShader();
    EXPECT_FALSE(screen.hasFilterShader());
    EXPECT_EQ(screen.getScreenShaderMaterial(), nullptr);
    screen.setScreenShader("Narrow");
    EXPECT_EQ(screen.getLocalShaderOptions().size(), 1u);
    // Two filters were set but only one buffer was requested, so clearing a filter keeps the
    // buffer. It also keeps the floating-point format asked for by "Wide", although "Narrow" does
    // not ask for it.
    ASSERT_EQ(renderer.renderTargetRequests.size(), 1u);
    EXPECT_TRUE(renderer.renderTargetRequests[0].floatingPoint);
    renderer.calls.clear();
    CoreServices::getInstance()->getScreenManager()->Update();
    EXPECT_EQ(renderer.count("applyMaterial"), 1);
}

TEST_F(ScreenTest, ClearedFilterDrawsThePlainScreen)
{
    addFilterMaterial("Glow", 1);
    Screen screen;
    screen.setScreenShader("Glow");
    screen.clearScreenShader();
    renderer.calls.clear();
    CoreServices::getInstance()->getScreenManager()->Update();
    EXPECT_EQ(renderer.count("applyMaterial"), 0);
    EXPECT_EQ(renderer.count("bindFrameBufferTexture"), 0);
}

TEST_F(ScreenTest, DestroyedScreenReleasesItsColourBufferAndItsEntitiesWhenTheRootOwnsThem)
{
    addFilterMaterial("Glow", 1);
    int deaths = 0;
    struct Mortal : ScreenEntity {
        explicit Mortal(int& deaths)
            : deaths(deaths)
        {
        }
        ~Mortal() override { ++deaths; }
        int& deaths;
    };
    // Made on the heap so that its destructor runs before the expectations are checked.
    auto* screen = new Screen;
    screen->rootEntity.ownsChildren = true;
    screen->addChild(new Mortal(deaths));
    screen->setScreenShader("Glow");
    delete screen;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(renderer.destroyed.size(), 1u);
}

TEST_F(ScreenTest, ManagerPassesOnlyInputEventsToTheScreens)
{
    Screen screen;
    ScreenProbe box(renderer, "box");
    screen.addChild(&box);
    box.processInputEvents = true;
    // The size makes the press at (10, 10) land on the box, which stays at the origin.
    box.setWidth(100);
    box.setHeight(100);
    int presses = 0;
    struct Counter : EventHandler {
        explicit Counter(int& presses)
            : presses(presses)
        {
        }
        void handleEvent(Event*) override { ++presses; }
        int& presses;
    } counter(presses);
    box.addEventListener(&counter, EVENT_MOUSEDOWN);
    ScreenManager* manager = CoreServices::getInstance()->getScreenManager();
    // Carries the same event code as the real press below, so what keeps it from the screens is
    // the kind of event and not its code.
    ScreenEvent notInput;
    notInput.setEventCode(EVENT_MOUSEDOWN);
    manager->handleEvent(&notInput);
    EXPECT_EQ(presses, 0);
    InputEvent press(Vector2(10, 10), 5000);
    press.setEventCode(EVENT_MOUSEDOWN);
    manager->handleEvent(&press);
    EXPECT_EQ(presses, 1);
}

TEST(ScreenEventTest, CarriesItsTypeName)
{
    // A fresh event already has its type name; no event code has to be set first.
    ScreenEvent event;
    EXPECT_EQ(event.getEventType(), String("ScreenEvent"));
}

} // namespace
