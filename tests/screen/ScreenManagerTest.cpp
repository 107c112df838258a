#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

class NamedScreen : public Screen {
public:
    NamedScreen(Log& log, std::string name)
        : log(log)
        , name(std::move(name))
    {
    }
    void Render() override
    {
        log.push_back(name);
        if (onRender)
            onRender();
    }
    void handleInputEvent(InputEvent* event) override
    {
        log.push_back(name + " input " + std::to_string(event->key));
        if (onInput)
            onInput();
    }
    Log& log;
    std::string name;
    std::function<void()> onRender;
    std::function<void()> onInput;
};

class ScreenManagerTest : public ::testing::Test {
protected:
    ScreenManagerTest()
        : renderer(log)
    {
        CoreServices::getInstance()->setRenderer(&renderer);
    }
    ~ScreenManagerTest() override { delete CoreServices::getInstance(); }

    ScreenManager* manager() { return CoreServices::getInstance()->getScreenManager(); }

    Log log;
    KorvTest::TextureRenderer renderer;
};

TEST_F(ScreenManagerTest, DisabledScreensAreNotDrawnButStillReceiveInput)
{
    NamedScreen shown(log, "shown"), hidden(log, "hidden");
    hidden.enabled = false;
    manager()->Update();
    InputEvent key(KorvKEY(120), u'x', 0);
    manager()->handleEvent(&key);
    EXPECT_EQ(log, (Log{"ortho 800.0000 600.0000", "shown", "shown input 120", "hidden input 120"}));
}

TEST_F(ScreenManagerTest, NormalisedScreensAreProjectedCentredByTheirHeight)
{
    NamedScreen pixels(log, "pixels"), normalised(log, "normalised");
    normalised.setNormalizedCoordinates(true, 2);
    manager()->Update();
    EXPECT_EQ(log, (Log{"ortho 800.0000 600.0000", "pixels", "ortho 2.6667 2.0000 centred", "normalised"}));
}

TEST_F(ScreenManagerTest, ScreenAddedTwiceIsDrawnTwiceAndOneRemovalTakesBoth)
{
    NamedScreen screen(log, "twice");
    manager()->addScreen(&screen);
    manager()->Update();
    EXPECT_EQ(std::count(log.begin(), log.end(), "twice"), 2);
    manager()->removeScreen(&screen);
    log.clear();
    manager()->Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenManagerTest, DestroyedScreenIsNeverDrawnAgain)
{
    auto* screen = new NamedScreen(log, "gone");
    delete screen;
    manager()->Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenManagerTest, ScreenMadeWhileDrawingIsDrawnInTheSamePass)
{
    NamedScreen first(log, "first");
    std::unique_ptr<NamedScreen> late;
    first.onRender = [&] {
        if (!late)
            late = std::make_unique<NamedScreen>(log, "late");
    };
    manager()->Update();
    EXPECT_EQ(log.back(), "late");
}

// A key that makes the next room's screen is not heard by that screen.
TEST_F(ScreenManagerTest, ScreenMadeWhileHearingInputHearsTheNextEvent)
{
    NamedScreen first(log, "first");
    std::unique_ptr<NamedScreen> late;
    first.onInput = [&] {
        if (!late)
            late = std::make_unique<NamedScreen>(log, "late");
    };
    InputEvent key(KorvKEY(120), u'x', 0);
    manager()->handleEvent(&key);
    EXPECT_EQ(log, (Log{"first input 120"}));
    manager()->handleEvent(&key);
    EXPECT_EQ(log, (Log{"first input 120", "first input 120", "late input 120"}));
}

} // namespace
