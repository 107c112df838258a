/*
 * Drives the scene manager's two passes: Update for the visible scenes and UpdateVirtual for the
 * render textures. The scenes log their calls instead of updating or drawing, and the recording
 * renderer writes to the same log, so the order across both can be checked. A scene becomes known
 * to the manager when it is constructed. The core services are one shared instance, which the
 * fixture sets up and deletes again around each test.
 */
#include "KorvCoreServices.h"
#include "KorvScene.h"
#include "KorvSceneManager.h"
#include "KorvSceneRenderTexture.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

class NamedScene : public Scene {
public:
    NamedScene(Log& log, std::string name, bool isVirtual = false)
        : Scene(isVirtual)
        , log(log)
        , name(std::move(name))
    {
    }
    // A scene may be deleted by the manager as well as by a test, so the log it refers to has to
    // outlive the core services.
    ~NamedScene() override { log.push_back(name + " deleted"); }
    void Update() override { log.push_back(name + " update"); }
    void Render(Camera*) override { log.push_back(name + " render"); }
    Log& log;
    std::string name;
};

class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest()
        : renderer(log)
    {
        CoreServices::getInstance()->setRenderer(&renderer);
    }
    // The body runs before the members are destroyed, so the log and the renderer still exist
    // while the manager deletes what it lists.
    ~SceneManagerTest() override { delete CoreServices::getInstance(); }

    SceneManager* manager() { return CoreServices::getInstance()->getSceneManager(); }

    // Declared before the renderer, which is given this log in its constructor and must not
    // outlive it.
    Log log;
    KorvTest::TextureRenderer renderer;
};

TEST_F(SceneManagerTest, OnlyEnabledVisibleScenesAreUpdatedAndDrawn)
{
    NamedScene shown(log, "shown"), hidden(log, "hidden", true), off(log, "off");
    off.setEnabled(false);
    manager()->Update();
    EXPECT_EQ(log, (Log{"loadIdentity", "shown update", "shown render"}));
}

TEST_F(SceneManagerTest, VirtualSceneIsUpdatedOncePerRenderTexture)
{
    NamedScene hidden(log, "hidden", true);
    SceneRenderTexture first(&hidden, hidden.getDefaultCamera(), 16, 16);
    SceneRenderTexture second(&hidden, hidden.getDefaultCamera(), 32, 8);
    manager()->UpdateVirtual();
    // Two textures show the same scene, and it is updated again for the second one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden update"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "bind 32x8"), 1);
    EXPECT_EQ(log.back(), "viewport 800x600");
}

TEST_F(SceneManagerTest, VisibleSceneWithRenderTextureIsUpdatedByTheScenePassOnly)
{
    NamedScene shown(log, "shown");
    SceneRenderTexture target(&shown, shown.getDefaultCamera(), 16, 16);
    manager()->UpdateVirtual();
    manager()->Update();
    EXPECT_EQ(std::count(log.begin(), log.end(), "shown update"), 1);
    // One drawing is for the render texture and one for the window, while the single update comes
    // from the scene pass.
    EXPECT_EQ(std::count(log.begin(), log.end(), "shown render"), 2);
}

TEST_F(SceneManagerTest, UpdatingTheRenderTexturesOfOneSceneLeavesThemForTheRenderTexturePass)
{
    NamedScene hidden(log, "hidden", true);
    SceneRenderTexture target(&hidden, hidden.getDefaultCamera(), 16, 16);
    log.clear();
    manager()->updateRenderTextures(&hidden);
    // Nothing at all is logged, not even a viewport call; the drawing waits for UpdateVirtual
    // below.
    EXPECT_EQ(log, Log{});
    manager()->UpdateVirtual();
    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden render"), 1);
}

TEST_F(SceneManagerTest, ViewportIsResetEvenWithoutRenderTextures)
{
    manager()->UpdateVirtual();
    EXPECT_EQ(log, (Log{"viewport 800x600"}));
}

TEST_F(SceneManagerTest, DestroyedRenderTextureLeavesThePassAndReleasesItsTextures)
{
    NamedScene hidden(log, "hidden", true);
    auto* target = new SceneRenderTexture(&hidden, hidden.getDefaultCamera(), 16, 16);
    delete target;
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroyTexture"), 4);
    log.clear();
    manager()->UpdateVirtual();
    EXPECT_EQ(log, (Log{"viewport 800x600"}));
}

TEST_F(SceneManagerTest, ManagerDeletesTheScenesStillListed)
{
    // No pointer is kept, because the constructor has already listed the scene and the manager is
    // the one to delete it.
    new NamedScene(log, "left");
    auto* twice = new NamedScene(log, "twice");
    // Adding a scene that is already listed must not lead to a second deletion, so the log below
    // has a single entry for it.
    manager()->addScene(twice);
    delete CoreServices::getInstance();
    // getInstance makes a new instance here, which gives the fixture's destructor something to
    // delete.
    CoreServices::getInstance()->setRenderer(&renderer);
    EXPECT_EQ(log, (Log{"left deleted", "twice deleted"}));
}

} // namespace
