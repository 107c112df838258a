/*
 * Checks how sprites load their sheet and animations from XML and how they play them. A test
 * writes a sprite file into a temporary folder, loads it, sets the core's clock by hand and calls
 * Update, then reads the frame number or the texture coordinates of the quad. The sheet has eight
 * cells numbered row by row from the top left, 0 to 3 and 4 to 7, and the expected coordinates
 * follow from that. Broken files are covered too: what cannot be read is reported or skipped, and
 * the rest must stay playable.
 */
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvImage.h"
#include "KorvMesh.h"
#include "KorvScreenSprite.h"
#include "KorvTestCore.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <memory>
#include <string>

using namespace Korvid;

namespace {

// A pair of texture coordinates, used for the corners of a cell and for the expected frame
// offsets.
struct UV {
    double u, v;
};

// A sprite sheet of 128 x 64 pixels, 32 x 32 cells: 4 columns, 2 rows.
const char* const kSheetName = "sheet.png";

// The image attributes and the animation elements go in as raw XML, so a test can leave some out
// or write bad ones.
std::string spriteFile(const std::string& sheet, const std::string& image, const std::string& animations)
{
    return "<sprite><image fileName=\"" + sheet + "\" " + image + "/><animations>" + animations
        + "</animations></sprite>";
}

// Counts the completion events a sprite sends.
class CompletionCounter : public EventHandler {
public:
    // Other event codes add nothing, so the count holds only completions.
    void handleEvent(Event* event) override { completions += event->getEventCode() == EVENT_COMPLETE ? 1 : 0; }
    int completions = 0;
};

// Sprites on a test core whose clock the test sets, with textures made by a recording
// renderer; the core takes the hub with it.
class ScreenSprites : public ::testing::Test {
protected:
    // The renderer has to be set and the sheet saved before a sprite is loaded, since loading
    // reads the picture and makes a texture from it.
    ScreenSprites()
    {
        core.getServices()->setRenderer(&renderer);
        Image sheet(128, 64, Image::IMAGE_RGBA);
        sheet.savePNG(folder.file(kSheetName));
    }

    // The file name is the same every time, so a second call in a test overwrites the first file.
    std::string write(const std::string& text)
    {
        folder.write("walker.xml", text);
        return folder.file("walker.xml");
    }

    std::unique_ptr<ScreenSprite> walker(
        const std::string& animations, const std::string& image = "frameWidth=\"32\" frameHeight=\"32\"")
    {
        return std::make_unique<ScreenSprite>(write(spriteFile(folder.file(kSheetName), image, animations)));
    }

    // Texture coordinates of the top-left and bottom-right corners of the shown cell.
    static std::pair<UV, UV> cell(const ScreenSprite& sprite)
    {
        // Vertices 0 and 2 are opposite corners of the quad, which is enough to describe the whole
        // cell.
        Polygon* quad = sprite.getMesh()->getPolygon(0);
        Vector2 topLeft = quad->getVertex(0)->getTexCoord();
        Vector2 bottomRight = quad->getVertex(2)->getTexCoord();
        return {{topLeft.x, topLeft.y}, {bottomRight.x, bottomRight.y}};
    }

    // Sets the time that Update sees, so frame changes do not depend on how fast the test runs.
    void at(uint32_t milliseconds) { core.clock = milliseconds; }

    KorvTest::TempDir folder;
    KorvTest::TextureRenderer renderer;
    // Declared last and so destroyed first, while the renderer its hub points to still exists.
    KorvTest::TestCore core;
};

TEST_F(ScreenSprites, FileGivesTheSheetTheCellSizeAndTheAnimations)
{
    auto sprite =
        walker("<a name=\"walk\" frames=\"0,5,2\" speed=\"0.1\"/><a name=\"idle\" frames=\"7\" speed=\"1\"/>");
    EXPECT_EQ(sprite->getFileName(), folder.file("walker.xml"));
    EXPECT_EQ(sprite->getWidth(), 32);
    EXPECT_EQ(sprite->getHeight(), 32);
    EXPECT_EQ(sprite->getSpriteSize().x, 32);
    ASSERT_EQ(sprite->getNumAnimations(), 2u);
    EXPECT_EQ(sprite->getAnimationAtIndex(1)->name, "idle");
    EXPECT_EQ(sprite->getAnimationAtIndex(2), nullptr);
    EXPECT_EQ(sprite->getPositionMode(), POSITION_CENTER);

    sprite->playAnimation("walk", 0, false);
    // This is an index into the frame list, not a cell number: entry 1 is cell 5, in column 1 of
    // row 1. That gives u from 0.25 to 0.5 and v from 0.5 down to 0.
    sprite->showFrame(1);
    auto [topLeft, bottomRight] = cell(*sprite);
    EXPECT_DOUBLE_EQ(topLeft.u, 0.25);
    EXPECT_DOUBLE_EQ(topLeft.v, 0.5);
    EXPECT_DOUBLE_EQ(bottomRight.u, 0.5);
    EXPECT_DOUBLE_EQ(bottomRight.v, 0);
}

// A frame list as written in the file, the number of frames it must give and the offset of its
// last frame. Unlike v on the quad, the offset's y grows downwards: cell 7 has 0.5.
struct FrameCase {
    const char* frames;
    int count;
    UV lastOffset;
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << "frames \"" << c.frames << "\"";
}

class FrameTexts : public ScreenSprites, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTexts, CellsAreReadRowByRowFromTheTopLeft)
{
    const FrameCase& c = GetParam();
    auto sprite = walker("<a name=\"a\" frames=\"" + std::string(c.frames) + "\" speed=\"1\"/>");
    ASSERT_EQ(sprite->getNumAnimations(), 1u);
    SpriteAnimation* animation = sprite->getAnimationAtIndex(0);
    EXPECT_EQ(animation->numFramesX, 4);
    EXPECT_EQ(animation->numFramesY, 2);
    ASSERT_EQ(animation->numFrames, c.count);
    EXPECT_DOUBLE_EQ(animation->framesOffsets.back().x, c.lastOffset.u);
    EXPECT_DOUBLE_EQ(animation->framesOffsets.back().y, c.lastOffset.v);
}

// Repeated cells count each time. An empty or wordy list still gives one frame, cell 0. In the
// fourth list the stray blank and letter do not cost a frame, and its last entry, cell 4, starts
// the second row at (0, 0.5).
INSTANTIATE_TEST_SUITE_P(Lists, FrameTexts,
    ::testing::Values(FrameCase{"0,1,2,1", 4, {0.25, 0}}, FrameCase{"", 1, {0, 0}}, FrameCase{"7", 1, {0.75, 0.5}},
        FrameCase{" 6x,4", 2, {0, 0.5}}, FrameCase{"junk", 1, {0, 0}}));

TEST_F(ScreenSprites, LoopingAnimationShowsEachFrameForItsSpeedByTheCoreClock)
{
    auto sprite = walker("<a name=\"walk\" frames=\"0,5,2\" speed=\"0.1\"/>");
    at(1000);
    sprite->playAnimation("walk", 0, false);
    sprite->Update();
    // The first Update after a start moves on at once, without waiting for the first frame's time.
    EXPECT_EQ(sprite->getCurrentFrame(), 1);
    EXPECT_DOUBLE_EQ(cell(*sprite).first.u, 0.25);
    at(1099);
    sprite->Update();
    EXPECT_EQ(sprite->getCurrentFrame(), 1);
    // The speed is 0.1 seconds a frame. At 99 ms the frame stays and at 101 ms it changes; the
    // exact boundary of 100 ms is left untested.
    at(1101);
    sprite->Update();
    EXPECT_EQ(sprite->getCurrentFrame(), 2);
    EXPECT_DOUBLE_EQ(cell(*sprite).first.u, 0.5);
    at(1202);
    sprite->Update();
    // Another 101 ms on, the three-frame list wraps around to its start.
    EXPECT_EQ(sprite->getCurrentFrame(), 0);
    EXPECT_DOUBLE_EQ(cell(*sprite).first.u, 0);

    sprite->Pause(true);
    at(5000);
    sprite->Update();
    EXPECT_EQ(sprite->getCurrentFrame(), 0);
}

TEST_F(ScreenSprites, StartFramesAndReplaysFollowThePlayRules)
{
    auto sprite =
        walker("<a name=\"walk\" frames=\"0,1,2\" speed=\"0.1\"/><b name=\"jump\" frames=\"4,5,6\" speed=\"0.1\"/>");
    at(1000);
    sprite->playAnimation("walk", 2, false);
    sprite->Update();
    // Starting at frame 2, the last of three, the first Update wraps to 0, which shows that the
    // start frame was used.
    EXPECT_EQ(sprite->getCurrentFrame(), 0);

    sprite->playAnimation("walk", 1, false); // already current and looping: nothing changes
    EXPECT_EQ(sprite->getCurrentFrame(), 0);

    // A start frame past the end of the list falls back to 0.
    sprite->playAnimation("jump", 9, true);
    EXPECT_EQ(sprite->getCurrentFrame(), 0);
    // The clock has not moved since the sprite last changed frame, yet a newly started animation
    // still advances on its first Update.
    sprite->Update();
    EXPECT_EQ(sprite->getCurrentFrame(), 1);
    sprite->playAnimation("jump", 2, true); // current but playing once: restarts
    EXPECT_EQ(sprite->getCurrentFrame(), 2);

    for (int i = 0; i < 20; ++i) {
        // A start of -1 leaves the choice of frame to the sprite, so it is tried repeatedly and
        // only the range is checked.
        sprite->playAnimation("walk", -1, true);
        EXPECT_LT(sprite->getCurrentFrame(), 3);
    }
    sprite->showFrame(5);
    EXPECT_LT(sprite->getCurrentFrame(), 3);
    // An unknown name changes nothing; the current animation stays.
    sprite->playAnimation("nothing", 0, false);
    EXPECT_EQ(sprite->getCurrentAnimation()->name, "walk");
}

TEST_F(ScreenSprites, PlayOnceReportsCompletionOnEveryUpdatePastItsEnd)
{
    auto sprite = walker("<a name=\"hit\" frames=\"0,1,2\" speed=\"0.1\"/>");
    CompletionCounter counter;
    sprite->addEventListener(&counter, EVENT_COMPLETE);
    at(1000);
    sprite->playAnimation("hit", 0, true);
    sprite->Update(); // frame 1
    at(1200);
    sprite->Update(); // frame 2
    EXPECT_EQ(counter.completions, 0);
    at(1400);
    // The last frame's time is over and there is no next frame, so the sprite reports completion
    // and keeps showing cell 2, at u = 2 / 4.
    sprite->Update();
    EXPECT_EQ(counter.completions, 1);
    EXPECT_DOUBLE_EQ(cell(*sprite).first.u, 0.5); // the last frame stays shown
    sprite->Update();
    // Completion is sent again at each further Update until the sprite is paused, so a handler
    // must cope with repeats.
    EXPECT_EQ(counter.completions, 2);
    sprite->Pause(true);
    sprite->Update();
    EXPECT_EQ(counter.completions, 2);
}

TEST_F(ScreenSprites, OneCellSizeWithoutTheOtherIsIgnored)
{
    // With the height missing the given width is not used either: the sprite keeps its unit size
    // and a cell size of 0.
    auto sprite = walker("<a name=\"a\" frames=\"1\" speed=\"1\"/>", "frameWidth=\"32\"");
    EXPECT_EQ(sprite->getWidth(), 1);
    EXPECT_EQ(sprite->getSpriteSize().x, 0);
}

TEST_F(ScreenSprites, UnreadableFileLeavesAnEmptyUnitSprite)
{
    testing::internal::CaptureStderr();
    ScreenSprite sprite(folder.file("missing.xml"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error loading xml file"), std::string::npos);
    EXPECT_EQ(sprite.getNumAnimations(), 0u);
    EXPECT_EQ(sprite.getWidth(), 1);
    EXPECT_EQ(sprite.getTexture(), nullptr);
    // The name is kept only for a file that could be read, so it stays empty here.
    EXPECT_EQ(sprite.getFileName(), "");
    // Updating without a current animation must do nothing.
    sprite.Update();
    EXPECT_EQ(sprite.getCurrentAnimation(), nullptr);
}

TEST_F(ScreenSprites, AnimationWithoutASpeedIsSkippedWithItsMessage)
{
    testing::internal::CaptureStdout();
    auto sprite = walker("<a name=\"a\" frames=\"1\"/><b name=\"b\" frames=\"2\" speed=\"1\"/>");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error parsing animation node\n"), std::string::npos) << out;
    // The first and last match are the same place, so the message appears exactly once.
    EXPECT_EQ(out.find("Error parsing"), out.rfind("Error parsing")) << out;
    ASSERT_EQ(sprite->getNumAnimations(), 1u);
    EXPECT_EQ(sprite->getAnimationAtIndex(0)->name, "b");
}

TEST_F(ScreenSprites, CellsOffTheSheetFailTheFileWithOneLogLine)
{
    ScreenSprite sprite(folder.file("none.xml"));
    // The sheet has cells 0 to 7, so 8 is the first one past the end and -1 lies before the start.
    for (const char* frames : {"0,8", "-1"}) {
        testing::internal::CaptureStderr();
        bool loaded =
            sprite.loadFromFile(write(spriteFile(folder.file(kSheetName), "frameWidth=\"32\" frameHeight=\"32\"",
                "<a name=\"bad\" frames=\"" + std::string(frames)
                    + "\" speed=\"1\"/><b name=\"good\" frames=\"7\" speed=\"1\"/>")));
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << frames;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("animation bad"), std::string::npos) << log;
        // The load reports failure but still keeps the good animation. The count is also 1 on the
        // second pass, so a new load replaces the earlier animations instead of adding to them.
        ASSERT_EQ(sprite.getNumAnimations(), 1u);
        EXPECT_EQ(sprite.getAnimationAtIndex(0)->name, "good");
    }
}

TEST_F(ScreenSprites, ReloadKeepsTheCurrentAnimationAlive)
{
    auto sprite = walker("<a name=\"walk\" frames=\"0,1\" speed=\"0.1\"/>");
    sprite->playAnimation("walk", 0, false);
    SpriteAnimation* current = sprite->getCurrentAnimation();
    EXPECT_TRUE(sprite->loadFromFile(sprite->getFileName()));
    // The reload must neither free nor swap the animation being played, as the pointer is used
    // again after the next Update.
    EXPECT_EQ(sprite->getCurrentAnimation(), current);
    at(2000);
    sprite->Update();
    EXPECT_EQ(current->name, "walk");
}

TEST_F(ScreenSprites, SheetWithoutWholeCellsHasNoColumnsAndNoDivisionByZero)
{
    // Zero would be a divisor when counting columns, and 500 is wider than the 128 pixel sheet,
    // which gives 128 / 500 = 0 whole columns. Either way no animation may be kept.
    for (const char* image : {"frameWidth=\"0\" frameHeight=\"0\"", "frameWidth=\"500\" frameHeight=\"32\""}) {
        auto sprite = walker("<a name=\"a\" frames=\"0,1\" speed=\"0.1\"/>", image);
        EXPECT_EQ(sprite->getNumAnimations(), 0u) << image;
    }
}

// Truncated and mutated sprite files must load or fail cleanly; whatever loads must play.
TEST_F(ScreenSprites, CorruptSpriteFilesFailCleanly)
{
    const std::string valid = spriteFile(folder.file(kSheetName), "frameWidth=\"32\" frameHeight=\"32\"",
        "<a name=\"walk\" frames=\"0,5,2\" speed=\"0.1\"/><b name=\"idle\" frames=\"7\" speed=\"1\"/>");
    // Lives outside the loop so that time only moves forward from one damaged file to the next.
    uint32_t clock = 1000;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Nothing is asserted inside: a variant passes when loading, playing and rendering it neither
    // crash nor hang.
    KorvTest::forEachCorruption(valid, 300, [&](const KorvTest::Bytes& bytes) {
        ScreenSprite sprite(write(bytes));
        for (unsigned int i = 0; i < sprite.getNumAnimations(); ++i) {
            // Even indexes play once and odd ones loop, so both ways of reaching the end are
            // tried.
            sprite.playAnimation(sprite.getAnimationAtIndex(i)->name, -1, i % 2 == 0);
            for (int step = 0; step < 4; ++step) {
                at(clock += 1000);
                sprite.Update();
            }
            sprite.Render();
        }
    });
    // The captured messages are dropped, as damaged files are expected to log errors.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

} // namespace
