/*
 * Builds a tree container 200 wide and 100 high and checks how the tree inside it drives the
 * scrolling area. Layout changes climb from node to parent up to the root, and from there to the
 * container, which sets the content size. Clicks and resizes travel the other way, down to the
 * rows. The tests change nodes directly or through the mouse, then read the parts, which they pick
 * by child index.
 */
#include "WidgetHarness.h"

#include "KorvUIBox.h"
#include "KorvUIHScrollBar.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITree.h"
#include "KorvUITreeContainer.h"
#include "KorvUITreeEvent.h"
#include "KorvUIVScrollBar.h"

#include <utility>

using namespace Korvid;

namespace {

using KorvTest::part;

const char* const FILE_ICON = "UIThemes/default/file_icon.png";

// The container's parts, in the order it adds them.
enum ContainerPart : unsigned { FRAME = 0, SCROLL_AREA = 1 };
// A node's cell and selection highlight.
enum NodePart : unsigned { CELL = 0, SELECTOR = 1 };

// A 200 x 100 tree container at (100, 100); with the default theme every row is 20 high.
class TreeContainer : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        container = world.make<UITreeContainer>(FILE_ICON, "root", 200, 100);
        container->setPosition(100, 100);
        root = container->getRootNode();
    }

    // The cast is unchecked and relies on SCROLL_AREA matching the order in which the container
    // adds its children.
    UIScrollContainer* scrollArea() const { return static_cast<UIScrollContainer*>(part(container, SCROLL_AREA)); }
    // Answers a pair of doubles so that one comparison with std::make_pair covers width and
    // height.
    std::pair<double, double> contentSize() const
    {
        const Vector2 size = scrollArea()->getContentSize();
        return {size.x, size.y};
    }

    UITreeContainer* container = nullptr;
    UITree* root = nullptr;
};

TEST_F(TreeContainer, FramesAScrollingAreaThatHoldsACollapsedRoot)
{
    EXPECT_EQ(container->getNumChildren(), 2u);
    EXPECT_EQ(part(container, FRAME)->getWidth(), 200);
    EXPECT_EQ(part(container, FRAME)->getHeight(), 100);
    EXPECT_TRUE(part(container, FRAME)->blockMouseInput);
    EXPECT_TRUE(container->blockMouseInput);
    EXPECT_EQ(scrollArea()->getWidth(), 200) << "the area ends up with the full width";
    EXPECT_FALSE(scrollArea()->getHScrollBar()->enabled);
    EXPECT_EQ(container->getHitbox().w, 200);
    EXPECT_EQ(container->getHitbox().h, 100);
    EXPECT_TRUE(root->isCollapsed());
    EXPECT_EQ(root->getLabelText(), "root");
    EXPECT_EQ(part(root, CELL)->getWidth(), 200);
    EXPECT_EQ(root->getParentEntity(), scrollArea()->getContent());
}

TEST_F(TreeContainer, TheContentSizeFollowsEveryLayoutOfTheTree)
{
    // Height is the number of visible rows times 20. The child exists but is hidden under the
    // collapsed root, so only the root's row counts.
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 20.0)) << "collapsed: the root's row";
    root->addTreeChild(FILE_ICON, "b");
    root->addTreeChild(FILE_ICON, "c");
    EXPECT_FALSE(a->visible);
    root->toggleCollapsed();
    // Root, a, b and c make four rows, 80 high, which is less than the area's 100.
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 80.0));
    EXPECT_FALSE(scrollArea()->getVScrollBar()->enabled) << "80 rows fit into 100";

    for (int i = 0; i < 4; ++i)
        a->addTreeChild(FILE_ICON, "deep");
    // Four more rows make eight, 160 high, which exceeds 100 and turns the vertical bar on.
    a->toggleCollapsed();
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 160.0)) << "a layout deep down climbs to the container";
    EXPECT_TRUE(scrollArea()->getVScrollBar()->enabled);

    // Removing a takes its four children along, which leaves root, b and c: 3 * 20 = 60.
    root->removeTreeChild(a);
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 60.0));
}

TEST_F(TreeContainer, AClickThroughTheScrollingAreaSelectsTheRow)
{
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    root->addTreeChild(FILE_ICON, "b");
    recorder.listen(root, {UITREEEVENT_SELECTED});
    // The container sits at (100, 100), so this point is 8 across and 10 down in the root's row.
    // The press alone expands the root, before the release.
    world.press(108, 110, 1000);
    EXPECT_FALSE(root->isCollapsed()) << "the root's arrow expands it";
    world.release(108, 110, 1050);
    // y 130 is 30 below the container's top, in the second row (20 to 40). That row belongs to a
    // only because the root was expanded first.
    world.click(200, 130, 2000);
    EXPECT_EQ(root->getSelectedNode(), a);
    EXPECT_TRUE(part(a, SELECTOR)->visible);
    EXPECT_FALSE(part(root, SELECTOR)->visible);
}

TEST_F(TreeContainer, ResizeReachesTheFrameTheAreaAndEveryRowButNotTheSizeFields)
{
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    container->Resize(300, 150);
    EXPECT_EQ(part(container, FRAME)->getWidth(), 300);
    EXPECT_EQ(part(container, FRAME)->getHeight(), 150);
    EXPECT_EQ(scrollArea()->getWidth(), 300);
    EXPECT_EQ(scrollArea()->getHeight(), 150);
    // The bar moves with the right edge: 300 - 12 = 288.
    EXPECT_EQ(scrollArea()->getVScrollBar()->getPosition2D().x, 288);
    EXPECT_EQ(container->getHitbox().w, 300);
    EXPECT_EQ(container->getHitbox().h, 150);
    for (UITree* node : {root, a, a1}) {
        EXPECT_EQ(part(node, CELL)->getWidth(), 300);
        // The highlight is 2 wider than the cell it belongs to.
        EXPECT_EQ(part(node, SELECTOR)->getWidth(), 302);
    }
    // getWidth() and getHeight() keep the size given at construction, so code that needs the size
    // after a resize has to read the hitbox or the parts.
    EXPECT_EQ(container->getWidth(), 200);
    EXPECT_EQ(container->getHeight(), 100);
}

TEST_F(TreeContainer, ReportsFromBelowTheRootReachTheContainerOnlyThroughTheRoot)
{
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    root->toggleCollapsed();
    // A layout the root never hears of (its listener on the child is gone) leaves the size.
    a->removeAllHandlersForListener(root);
    a->addTreeChild(FILE_ICON, "a1");
    // a now shows a1, so three rows are visible, but the content stays at the two rows, 40 high,
    // of the last layout the root heard of.
    a->toggleCollapsed();
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 40.0));
    // Laying out from the root counts all three rows and reports 3 * 20 = 60 without the lost
    // listener.
    root->refreshTree();
    EXPECT_EQ(contentSize(), std::make_pair(200.0, 60.0));
}

} // namespace
