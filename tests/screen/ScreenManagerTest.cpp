/*
 * Checks how the ScreenManager draws its screens and hands them input, above all when a screen is
 * made or deleted in the middle of a pass. A screen enters the manager's list on construction and
 * leaves it on destruction, so most tests never call addScreen. The screens and the renderer write
 * to one log, whose order shows the projection set before a screen is drawn.
 */
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

// A screen that logs its calls instead of drawing or routing. The callbacks come last in both
// methods because one may delete the screen it was called from; no member may be touched after
// that.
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
    // The body runs before the members are destroyed, so the services go while the renderer they
    // point to still exists.
    ~ScreenManagerTest() override { delete CoreServices::getInstance(); }

    ScreenManager* manager() { return CoreServices::getInstance()->getScreenManager(); }

    // Must stay ahead of renderer, which is constructed with it.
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
    // The disabled screen does not even get a projection: there is one ortho line, for shown.
    EXPECT_EQ(log, (Log{"ortho 800.0000 600.0000", "shown", "shown input 120", "hidden input 120"}));
}

TEST_F(ScreenManagerTest, NormalisedScreensAreProjectedCentredByTheirHeight)
{
    NamedScreen pixels(log, "pixels"), normalised(log, "normalised");
    normalised.setNormalizedCoordinates(true, 2);
    manager()->Update();
    // The width follows from the height and the window's shape: 2 * 800 / 600 = 2.6667.
    EXPECT_EQ(log, (Log{"ortho 800.0000 600.0000", "pixels", "ortho 2.6667 2.0000 centred", "normalised"}));
}

TEST_F(ScreenManagerTest, ScreenAddedTwiceIsDrawnTwiceAndOneRemovalTakesBoth)
{
    NamedScreen screen(log, "twice");
    // The second entry; the constructor already made the first.
    manager()->addScreen(&screen);
    manager()->Update();
    EXPECT_EQ(std::count(log.begin(), log.end(), "twice"), 2);
    manager()->removeScreen(&screen);
    log.clear();
    manager()->Update();
    // With an empty list not even a projection is set.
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
        // Makes the screen once only; without the test, a further pass would replace it while
        // drawing.
        if (!late)
            late = std::make_unique<NamedScreen>(log, "late");
    };
    manager()->Update();
    // The drawing loop has to notice that the list has grown. Input behaves the other way, as the
    // next test shows.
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

// Screens a, b and c; a's input deletes one of them and makes d. Whatever it deleted, d hears
// the next event, not this one, and every screen still listed hears this one once.
TEST_F(ScreenManagerTest, ScreenMadeWhileHearingInputNeverHearsItWhateverTheListenerDeleted)
{
    const struct {
        std::string deleted;
        Log heard;
    } cases[] = {
        {"a", {"a input 120", "b input 120", "c input 120"}},
        {"b", {"a input 120", "c input 120"}},
        {"c", {"a input 120", "b input 120"}},
    };
    for (const auto& deletion : cases) {
        SCOPED_TRACE("a deletes " + deletion.deleted);
        log.clear();
        // Local to the loop, so the screens of one case have left the manager before the next case
        // begins.
        std::map<std::string, std::unique_ptr<NamedScreen>> screens;
        for (const char* name : {"a", "b", "c"})
            screens[name] = std::make_unique<NamedScreen>(log, name);
        // Outside a, which it may delete.
        const std::function<void()> deleteAndMake = [&] {
            if (screens.count("d"))
                return;
            screens.erase(deletion.deleted);
            screens["d"] = std::make_unique<NamedScreen>(log, "d");
        };
        // Holds just a reference. When a deletes itself, this callback is destroyed while it runs,
        // but the function it refers to and that function's captures live on.
        screens["a"]->onInput = [&deleteAndMake] { deleteAndMake(); };
        InputEvent key(KorvKEY(120), u'x', 0);
        manager()->handleEvent(&key);
        // Deleting a or b shortens the list, and d then fills a place within the old length.
        // Stopping at the count taken at the start would therefore let d hear this event.
        EXPECT_EQ(log, deletion.heard);
        log.clear();
        manager()->handleEvent(&key);
        // d was made last and so hears the event last; the survivors before it differ from case to
        // case.
        EXPECT_EQ(log.back(), "d input 120");
    }
}

// Screens a to e; c's drawing deletes a and b, which moves d to where c was.
TEST_F(ScreenManagerTest, ScreensDeletedWhileDrawingLeaveEveryOtherScreenDrawnOnce)
{
    std::map<std::string, std::unique_ptr<NamedScreen>> screens;
    for (const char* name : {"a", "b", "c", "d", "e"})
        screens[name] = std::make_unique<NamedScreen>(log, name);
    screens["c"]->onRender = [&] {
        // Leaves c, d and e as the first three entries. A loop that simply went on at index 3
        // would miss d and e.
        screens.erase("a");
        screens.erase("b");
    };
    manager()->Update();
    // Drops the projection lines, which is why the screens have names of one letter.
    log.erase(
        std::remove_if(log.begin(), log.end(), [](const std::string& line) { return line.size() > 1; }), log.end());
    EXPECT_EQ(log, (Log{"a", "b", "c", "d", "e"}));
}

} // namespace
