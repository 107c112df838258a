/*
 * Builds small UITree hierarchies and checks their geometry, arrow animation, selection, reports
 * and lifetime from the outside. The fixture makes a root and grows children below it; the tests
 * then call the nodes directly or send mouse input through the world, and step frames where a
 * result is set by the frame. The recorder's events and the fixture's list of nodes fill side by
 * side as reports arrive, so they have to be cleared together. A test that counts layouts starts
 * listening only once its setup is done, because adding a child reports one too.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvMaterialManager.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvTweenManager.h"
#include "KorvUIBox.h"
#include "KorvUITheme.h"
#include "KorvUITree.h"
#include "KorvUITreeEvent.h"

#include <climits>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

using KorvTest::part;
using Pos = std::pair<double, double>;

const char* const FILE_ICON = "UIThemes/default/file_icon.png";
const char* const FOLDER_ICON = "UIThemes/default/folder_icon.png";

// Positions are relative to the parent: with the root at (100, 100) its first child still gives
// (10, 20).
Pos at(const ScreenEntity* entity)
{
    return {entity->getPosition2D().x, entity->getPosition2D().y};
}

// The node's parts, in the order it adds them.
enum TreePart : unsigned { CELL = 0, SELECTOR = 1, ARROW = 2, ICON = 3, LABEL = 4 };

// One tree report as a listener received it.
struct Report {
    int code;
    UITree* node;
    bool operator==(const Report& other) const { return code == other.code && node == other.node; }
};

// Trees at (100, 100), 200 wide. With the default theme a cell is 20 high, the arrow 8 x 8
// at (4, 6), the file icon 12 x 14 after it and the label 12 pixels high.
class Tree : public KorvTest::WidgetTest {
protected:
    Tree()
    {
        // Adds one entry for each event the recorder hears, so nodes[i] belongs to
        // recorder.events[i]. The cast gives null for a plain event such as a layout report, and
        // the entry is added all the same to keep the two lists in step.
        recorder.onEvent = [this](Event* event) {
            auto* report = dynamic_cast<UITreeEvent*>(event);
            nodes.push_back(report ? report->treeNode : nullptr);
        };
    }

    // Puts the root's row at y 100 to 120 on the screen, so the mouse tests find the first
    // expanded child at y 120 to 140 and the next row at 140 to 160. The world owns the root until
    // a test releases it.
    UITree* makeRoot(double width = 200)
    {
        UITree* root = world.make<UITree>(FILE_ICON, "root", width);
        root->setPosition(100, 100);
        return root;
    }

    // The reports the source sent with that code, and the node each carried.
    std::vector<Report> reportsFrom(const EventDispatcher* source, std::initializer_list<int> codes) const
    {
        std::vector<Report> found;
        for (size_t i = 0; i < recorder.events.size(); ++i) {
            const KorvTest::RecordedEvent& event = recorder.events[i];
            for (int code : codes) {
                if (event.source == source && event.code == code)
                    found.push_back({event.code, nodes[i]});
            }
        }
        return found;
    }

    void clearReports()
    {
        recorder.clear();
        nodes.clear();
    }

    static bool isSelected(UITree* node) { return part(node, SELECTOR)->visible; }

    // The root, then `count` nodes below it: each the only child of the one before (a chain), or
    // all children of the root (a fan).
    static std::vector<UITree*> grow(UITree* root, int count, bool chain)
    {
        // Index 0 is the root, so in a chain grown[i - 1] is the parent of grown[i], and in a fan
        // child n, counted from 0, is at n + 1.
        std::vector<UITree*> grown{root};
        for (int i = 0; i < count; ++i)
            grown.push_back((chain ? grown.back() : root)->addTreeChild(FILE_ICON, "node"));
        return grown;
    }

    std::vector<UITree*> nodes;
};

// The offsets follow from the sizes: the arrow's y is (20 - 8) / 2 = 6, the icon's x 4 + 8 + 4 =
// 16 and its y (20 - 14) / 2 = 3. The highlight reaches out on both sides, which turns 200 x 20
// into 202 x 22.
TEST_F(Tree, ANewNodeIsACollapsedUnselectedRowSkinnedByTheTheme)
{
    UITree* root = makeRoot();
    world.step();
    EXPECT_TRUE(root->isCollapsed());
    EXPECT_FALSE(isSelected(root));
    EXPECT_EQ(root->getSelectedNode(), nullptr);
    EXPECT_EQ(root->getTreeHeight(), 0);
    EXPECT_EQ(root->getWidth(), 200);
    EXPECT_EQ(root->getHeight(), 20);
    EXPECT_EQ(root->getHitbox().w, 200);
    EXPECT_EQ(root->getHitbox().h, 20);
    EXPECT_EQ(root->getPositionMode(), POSITION_CENTER);
    EXPECT_EQ(root->getNumTreeChildren(), 0);
    EXPECT_EQ(root->getLabelText(), "root");

    EXPECT_EQ(at(part(root, CELL)), Pos(0, 0));
    EXPECT_EQ(part(root, CELL)->getWidth(), 200);
    EXPECT_EQ(part(root, CELL)->color.a, 0) << "the cell only takes the mouse";
    EXPECT_EQ(at(part(root, SELECTOR)), Pos(-1, -1)) << "the highlight reaches one pixel beyond the cell";
    EXPECT_EQ(part(root, SELECTOR)->getWidth(), 202);
    EXPECT_EQ(part(root, SELECTOR)->getHeight(), 22);
    EXPECT_EQ(at(part(root, ARROW)), Pos(4, 6));
    EXPECT_FALSE(part(root, ARROW)->visible) << "no children, no arrow";
    EXPECT_EQ(at(part(root, ICON)), Pos(16, 3));
    EXPECT_EQ(at(part(root, LABEL)), Pos(32, 2)) << "x: 8 + 12 + 3 x 4; y: trunc((20 - 12) / 2) - 2";
    const Color label = part(root, LABEL)->color;
    EXPECT_NEAR(label.r, 0x20 / 255.0, 1e-9);
    EXPECT_NEAR(label.b, 0x28 / 255.0, 1e-9);
    EXPECT_EQ(label.a, 1);
}

TEST_F(Tree, TheLabelColourComesFromTheThemeWithoutDefault)
{
    struct Case {
        const char* text;
        Color expected;
    };
    // The digits run red, green, blue, alpha. In the last text the leading spaces and the 0x are
    // skipped, then 00 ff 00 80 gives green 1 and alpha 0x80 = 128, so 128 / 255.
    const Case cases[] = {{"ffffffff", Color(1.0, 1.0, 1.0, 1.0)}, {"", Color(0.0, 0.0, 0.0, 0.0)},
        {"  0x00ff0080", Color(0.0, 1.0, 0.0, 128 / 255.0)}};
    for (const Case& c : cases) {
        CoreServices::getInstance()->getConfig()->setStringValue(UITheme::NAMESPACE, "uiTreeFontColor", c.text);
        UITree node(FILE_ICON, "x", 100);
        SCOPED_TRACE(c.text);
        KorvTest::expectColor(part(&node, LABEL)->color, c.expected);
    }
}

TEST_F(Tree, ChildrenStackBelowTheRowOnlyWhileExpanded)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FOLDER_ICON, "a");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    UITree* c = root->addTreeChild(FILE_ICON, "c");
    for (UITree* child : {a, b, c}) {
        EXPECT_FALSE(child->visible);
        EXPECT_FALSE(child->enabled);
    }
    EXPECT_EQ(root->getTreeHeight(), 0);
    EXPECT_EQ(root->getHeight(), 20);
    world.step();
    EXPECT_TRUE(part(root, ARROW)->visible) << "shown from the next frame on";
    EXPECT_EQ(part(root, ARROW)->getRotation(), 0);
    EXPECT_EQ(root->getNumChildren(), 8u) << "five parts, then the child nodes";
    EXPECT_EQ(root->getChildAtIndex(5), a);

    root->toggleCollapsed();
    EXPECT_FALSE(root->isCollapsed());
    // Each child is indented by 10 and starts where the one before it ends: 20, 40, 60. Three rows
    // give a tree height of 60, and the root's own row brings the total to 80, which the hitbox
    // follows.
    EXPECT_EQ(at(a), Pos(10, 20));
    EXPECT_EQ(at(b), Pos(10, 40));
    EXPECT_EQ(at(c), Pos(10, 60));
    EXPECT_TRUE(b->visible);
    EXPECT_TRUE(b->enabled);
    EXPECT_EQ(root->getTreeHeight(), 60);
    EXPECT_EQ(root->getHeight(), 80);
    EXPECT_EQ(root->getHitbox().h, 80);

    // A child's cell starts 11 left of its origin, one unit left of its parent's cell.
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    a->addTreeChild(FILE_ICON, "a2");
    EXPECT_EQ(at(part(a, CELL)), Pos(-11, 0));
    // a1's origin lies 10 right of a's, so its cell shifts back by 2 x 11. Measured from the root,
    // a's cell starts at 10 - 11 = -1 and a1's at 20 - 22 = -2.
    EXPECT_EQ(at(part(a1, CELL)), Pos(-22, 0));
    EXPECT_EQ(at(part(a1, SELECTOR)), Pos(-23, -1));
    // a now takes its own row and two children, 20 + 40 = 60, so b moves to 20 + 60 = 80 and c to
    // 100. The root grows to 20 + 60 + 20 + 20 = 120.
    a->toggleCollapsed();
    EXPECT_EQ(a->getTreeHeight(), 40);
    EXPECT_EQ(at(a1), Pos(10, 20));
    EXPECT_EQ(at(b), Pos(10, 80)) << "the expansion climbed to the root";
    EXPECT_EQ(at(c), Pos(10, 100));
    EXPECT_EQ(root->getHeight(), 120);

    root->toggleCollapsed();
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(c->enabled);
    EXPECT_EQ(root->getTreeHeight(), 0);
    EXPECT_EQ(root->getHeight(), 20);
}

TEST_F(Tree, FractionalCellHeightsAreCutToWholeStepsAsTheChildrenStack)
{
    CoreServices::getInstance()->getConfig()->setNumericValue(UITheme::NAMESPACE, "uiTreeCellHeight", 20.5);
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    root->toggleCollapsed();
    // The first offset is 20.5 cut to 20, and each further row is added and cut again: 20 + 20.5
    // gives 40, then 40 + 20.5 gives 60. The tree height is that last offset less the uncut row
    // height, 39.5.
    EXPECT_EQ(at(a), Pos(10, 20));
    EXPECT_EQ(at(b), Pos(10, 40)) << "20 + 20.5, cut";
    EXPECT_EQ(root->getTreeHeight(), 60 - 20.5);

    b->toggleCollapsed();
    // Without children the offset stays at its first cut value, so 20 - 20.5 = -0.5. Adding the
    // row's 20.5 back gives the height of 20.
    EXPECT_EQ(b->getTreeHeight(), -0.5) << "expanded without children";
    EXPECT_EQ(b->getHeight(), 20);
}

// Holds only while 6 frames last less than a fifth of a second and 18 frames at least that long; a
// change of the harness's frame length has to respect both.
TEST_F(Tree, TheArrowTurnsOverAFifthOfASecondTowardsTheState)
{
    UITree* root = makeRoot();
    root->addTreeChild(FILE_ICON, "a");
    root->toggleCollapsed();
    world.step(6);
    EXPECT_GT(root->handleRotation, 0);
    EXPECT_LT(root->handleRotation, 90);
    EXPECT_EQ(part(root, ARROW)->getRotation(), root->handleRotation);
    world.step(12);
    EXPECT_EQ(root->handleRotation, 90);
    EXPECT_EQ(part(root, ARROW)->getRotation(), 90);

    root->toggleCollapsed();
    world.step(20);
    EXPECT_EQ(root->handleRotation, 0);
    EXPECT_EQ(part(root, ARROW)->getRotation(), 0);
}

// The tween works on the node's own handleRotation, so one left running after the node is deleted
// would write to freed memory.
TEST_F(Tree, ANodeKeepsOneArrowTweenAndNoneOutlivesIt)
{
    TweenManager* tweens = CoreServices::getInstance()->getTweenManager();
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    a->addTreeChild(FILE_ICON, "a1");
    const size_t before = tweens->getTweenCount();

    root->toggleCollapsed();
    a->toggleCollapsed();
    EXPECT_EQ(tweens->getTweenCount(), before + 2);
    for (int i = 0; i < 50; ++i)
        a->refreshTree();
    EXPECT_EQ(tweens->getTweenCount(), before + 2) << "layouts do not pile tweens up";
    // Three frames leave both turns unfinished, so the toggle back meets a tween that is still
    // running; otherwise the count would not show whether it was replaced.
    world.step(3);
    a->toggleCollapsed();
    EXPECT_EQ(tweens->getTweenCount(), before + 2) << "turning back replaces the tween";

    // The node goes while its arrow turns; the frames after write into nothing (the
    // sanitizer watches).
    root->removeTreeChild(a);
    EXPECT_EQ(tweens->getTweenCount(), before + 1);
    // The world would delete the root again at its end if it still owned it.
    world.release(root);
    delete root;
    EXPECT_EQ(tweens->getTweenCount(), before);
    world.step(20);
}

TEST_F(Tree, AClickSelectsTwiceAndADoubleClickExecutes)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    root->toggleCollapsed();
    recorder.listen(root, {UITREEEVENT_SELECTED, UITREEEVENT_EXECUTED, UITREEEVENT_DRAG_STARTED});

    world.click(200, 130, 1000);
    EXPECT_EQ(reportsFrom(root, {UITREEEVENT_SELECTED, UITREEEVENT_EXECUTED}),
        (std::vector<Report>{{UITREEEVENT_SELECTED, a}, {UITREEEVENT_SELECTED, a}}))
        << "press and release each select";
    EXPECT_EQ(recorder.events.front().type, "UITreeEvent");
    EXPECT_EQ(root->getSelectedNode(), a);
    EXPECT_TRUE(isSelected(a));

    clearReports();
    world.click(200, 150, 2000);
    // This comes 200 after the click before, so its press counts as a double click: it selects and
    // then executes, and the release selects once more. That gives four selections of b, with the
    // execution after the third.
    world.click(200, 150, 2200);
    EXPECT_EQ(reportsFrom(root, {UITREEEVENT_SELECTED, UITREEEVENT_EXECUTED}),
        (std::vector<Report>{{UITREEEVENT_SELECTED, b}, {UITREEEVENT_SELECTED, b}, {UITREEEVENT_SELECTED, b},
            {UITREEEVENT_EXECUTED, b}, {UITREEEVENT_SELECTED, b}}));
    EXPECT_EQ(root->getSelectedNode(), b);
    EXPECT_TRUE(isSelected(b));
    EXPECT_FALSE(isSelected(a));
    EXPECT_FALSE(isSelected(root));
    EXPECT_EQ(recorder.count(root, UITREEEVENT_DRAG_STARTED), 0);
}

TEST_F(Tree, ADragStartsOnceTheMouseMovesMoreThanFiveFromThePress)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    root->toggleCollapsed();
    a->toggleCollapsed();
    recorder.listen(root, {UITREEEVENT_DRAG_STARTED});

    // a1's cell spans y 140 to 160.
    struct Move {
        int dx, dy;
        int drags;
    };
    // The distance is measured from the press and must exceed 5: (3, 4) and (-5, 0) are exactly 5
    // away, while (4, 4) is about 5.66 and starts the drag. Moving farther, or back to the press
    // point, adds no second one.
    const Move moves[] = {{3, 4, 0}, {-5, 0, 0}, {4, 4, 1}, {30, 5, 1}, {0, 0, 1}};
    world.press(200, 150, 1000);
    int time = 1010;
    for (const Move& move : moves) {
        world.moveTo(200 + move.dx, 150 + move.dy, time += 10);
        EXPECT_EQ(recorder.count(root, UITREEEVENT_DRAG_STARTED), move.drags) << move.dx << ", " << move.dy;
    }
    EXPECT_EQ(reportsFrom(root, {UITREEEVENT_DRAG_STARTED}), (std::vector<Report>{{UITREEEVENT_DRAG_STARTED, a1}}));

    world.release(200, 150, time += 10);
    world.press(200, 150, time += 1000);
    world.moveTo(210, 150, time += 10);
    EXPECT_EQ(recorder.count(root, UITREEEVENT_DRAG_STARTED), 2) << "each press may start one drag";
    world.release(210, 150, time += 10);

    // The release at y 300 is far below the tree, which ends at 160. The next move is 20 away from
    // the press, so it would start a third drag if the node still took the button for held.
    world.press(200, 150, time += 1000);
    world.release(200, 300, time += 10);
    world.moveTo(220, 150, time += 10);
    EXPECT_EQ(recorder.count(root, UITREEEVENT_DRAG_STARTED), 2) << "a release outside the cell ends the press";
}

// The arrow covers x 104 to 112 and y 106 to 114, so (108, 110) is its centre. The toggle happens
// on the press: the first checks run before the release, which is also why one selection is
// counted and not two.
TEST_F(Tree, APressOnTheArrowTogglesTheNodeAndSelectsIt)
{
    UITree* root = makeRoot();
    root->addTreeChild(FILE_ICON, "a");
    recorder.listen(root, {UITREEEVENT_SELECTED});
    world.press(108, 110, 1000);
    EXPECT_FALSE(root->isCollapsed());
    EXPECT_EQ(root->getHeight(), 40);
    EXPECT_EQ(recorder.count(root, UITREEEVENT_SELECTED), 1);
    EXPECT_EQ(root->getSelectedNode(), root);
    world.release(108, 110, 1050);
    world.press(108, 110, 2000);
    EXPECT_TRUE(root->isCollapsed());
}

TEST_F(Tree, SelectingAnyNodeDeselectsTheOthersAndReportsOnceAtTheRoot)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    // Listening on two levels shows the climb: a1's selection is recorded once from a and once
    // from the root, b's from the root alone.
    recorder.listen(root, {UITREEEVENT_SELECTED});
    recorder.listen(a, {UITREEEVENT_SELECTED});

    b->setSelected();
    a1->setSelected();
    EXPECT_EQ(reportsFrom(root, {UITREEEVENT_SELECTED}),
        (std::vector<Report>{{UITREEEVENT_SELECTED, b}, {UITREEEVENT_SELECTED, a1}}));
    EXPECT_EQ(reportsFrom(a, {UITREEEVENT_SELECTED}), (std::vector<Report>{{UITREEEVENT_SELECTED, a1}}))
        << "each ancestor passes the report on";
    EXPECT_EQ(root->getSelectedNode(), a1);
    EXPECT_EQ(a->getSelectedNode(), nullptr) << "only the root keeps the selection";
    EXPECT_TRUE(isSelected(a1));
    EXPECT_FALSE(isSelected(b));

    root->setSelected();
    EXPECT_EQ(root->getSelectedNode(), root);
    EXPECT_FALSE(isSelected(a1));
    EXPECT_TRUE(isSelected(root));

    clearReports();
    root->clearSelection(nullptr);
    EXPECT_TRUE(isSelected(root)) << "no node to keep: nothing happens";
    root->clearSelection(a);
    EXPECT_FALSE(isSelected(root));
    EXPECT_TRUE(recorder.events.empty()) << "clearing reports no selection";
}

// Each layout climbs to the root: a deselection that laid out every node of a deep tree would
// climb once per node.
TEST_F(Tree, SelectingANodeLaysOutOnlyTheNodesWhoseSelectionChanged)
{
    for (const bool chain : {true, false}) {
        SCOPED_TRACE(chain ? "a chain of 40" : "a fan of 40");
        UITree* root = makeRoot();
        const std::vector<UITree*> tree = grow(root, 40, chain);
        tree.back()->setSelected();
        recorder.listen(root, {UITREEEVENT_NEED_REFRESH});
        root->setSelected();
        // A layout of each of the 40 nodes would bring at least 41 reports here, one for each
        // climb and one for the root itself.
        EXPECT_EQ(recorder.count(root, UITREEEVENT_NEED_REFRESH), 2)
            << "the root's own layout and the one of the node it deselected";
        EXPECT_TRUE(isSelected(root));
        EXPECT_FALSE(isSelected(tree.back()));
    }
}

// A script may register any handler on a node, its parent too, once more: the parent still
// answers each report once, so one layout or selection at the bottom climbs once.
TEST_F(Tree, AParentRegisteredAgainOnItsChildAnswersEachReportOnce)
{
    UITree* root = makeRoot();
    const std::vector<UITree*> chain = grow(root, 10, true);
    for (size_t i = 1; i < chain.size(); ++i) {
        for (int code :
            {UITREEEVENT_NEED_REFRESH, UITREEEVENT_SELECTED, UITREEEVENT_EXECUTED, UITREEEVENT_DRAG_STARTED})
            chain[i]->addEventListener(chain[i - 1], code);
    }
    recorder.listen(root, {UITREEEVENT_NEED_REFRESH, UITREEEVENT_SELECTED});
    // If a parent answered once per registration, the reports would double at each of the 10
    // levels, and the root would send 2 to the power of 10, 1024.
    chain.back()->refreshTree();
    EXPECT_EQ(recorder.count(root, UITREEEVENT_NEED_REFRESH), 1);

    clearReports();
    chain.back()->setSelected();
    EXPECT_EQ(recorder.count(root, UITREEEVENT_SELECTED), 1);
    EXPECT_EQ(root->getSelectedNode(), chain.back());
}

// A script or engine may send one event object again, with another code or the same: each send
// is a report of its own, answered once however often the parent is registered on the child.
TEST_F(Tree, EverySendOfOneEventObjectIsAnsweredOnce)
{
    struct Send {
        // Counted from 0 among the root's children; grow puts the root first, hence the + 1 below.
        int child;
        int code;
    };
    struct Case {
        const char* name;
        std::vector<Send> sends;
        int expectedLayouts;
        int expectedSelection;
    };
    // One object goes out with a changed code in some cases and with the same code in others, so
    // neither the object nor its code can tell a repeated delivery from a new send. In the last
    // case child 1 is selected first, a layout comes between, and child 0 ends as the selection.
    const Case cases[] = {
        {"a layout, then a selection", {{0, UITREEEVENT_NEED_REFRESH}, {0, UITREEEVENT_SELECTED}}, 1, 0},
        {"two layouts", {{0, UITREEEVENT_NEED_REFRESH}, {0, UITREEEVENT_NEED_REFRESH}}, 2, -1},
        {"a selection from each child", {{0, UITREEEVENT_SELECTED}, {1, UITREEEVENT_SELECTED}}, 0, 1},
        {"a selection, a layout, the selection again",
            {{1, UITREEEVENT_SELECTED}, {0, UITREEEVENT_NEED_REFRESH}, {0, UITREEEVENT_SELECTED}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearReports();
        UITree* root = makeRoot();
        const std::vector<UITree*> children = grow(root, 2, false);
        for (size_t i = 1; i < children.size(); ++i) {
            for (int code : {UITREEEVENT_NEED_REFRESH, UITREEEVENT_SELECTED})
                children[i]->addEventListener(root, code);
        }
        recorder.listen(root, {UITREEEVENT_NEED_REFRESH});
        // This one local object serves all sends of a case, so no send may delete it. The node is
        // set anew each time because the root selects the one the event names.
        UITreeEvent event;
        for (const Send& send : c.sends) {
            UITree* child = children[static_cast<size_t>(send.child) + 1];
            event.treeNode = child;
            child->dispatchEventNoDelete(&event, send.code);
        }
        EXPECT_EQ(recorder.count(root, UITREEEVENT_NEED_REFRESH), c.expectedLayouts);
        EXPECT_EQ(root->getSelectedNode(),
            c.expectedSelection < 0 ? nullptr : children[static_cast<size_t>(c.expectedSelection) + 1]);
    }
}

TEST_F(Tree, LayoutReportsCarryNoNodeAndClimbToTheRoot)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    recorder.listen(root, {UITREEEVENT_NEED_REFRESH});
    a->addTreeChild(FILE_ICON, "a1");
    // Adding a1 lays out a, whose report makes the root lay out and report once. Asserted, because
    // the lines below read the first entry.
    ASSERT_EQ(recorder.count(root, UITREEEVENT_NEED_REFRESH), 1);
    EXPECT_EQ(recorder.events[0].type, "");
    EXPECT_EQ(nodes[0], nullptr);

    clearReports();
    root->toggleCollapsed();
    EXPECT_EQ(recorder.count(root, UITREEEVENT_NEED_REFRESH), 2) << "a toggle lays out and reports once more";
}

TEST_F(Tree, RemovingChildrenDeletesTheirSubtreesAndDropsASelectionInside)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    UITree* c = root->addTreeChild(FILE_ICON, "c");
    root->toggleCollapsed();
    KorvTest::DestructionWatch gone;
    for (UITree* node : {a, a1, b, c})
        node->addEventListener(&gone, EVENT_DISPATCHER_DESTROYED);
    a1->setSelected();
    recorder.listen(root, {UITREEEVENT_NEED_REFRESH});

    UITree stranger(FILE_ICON, "stranger", 200);
    // Neither node is a direct child of the root: one is foreign and a1 is a grandchild. Both
    // calls are ignored.
    root->removeTreeChild(&stranger);
    root->removeTreeChild(a1);
    EXPECT_TRUE(recorder.events.empty()) << "not a child: no layout";
    EXPECT_EQ(root->getNumTreeChildren(), 3);
    EXPECT_EQ(gone.destroyed, 0);

    root->removeTreeChild(b);
    EXPECT_EQ(root->getSelectedNode(), a1) << "a selection elsewhere stays";
    // The selected a1 goes with its parent, so the root has to drop the selection, or it would
    // keep a pointer to a deleted node. c is then the only row, at 20, and the height is 20 + 20 =
    // 40.
    root->removeTreeChild(a);
    EXPECT_EQ(gone.destroyed, 3) << "b, then a with a1";
    EXPECT_EQ(root->getSelectedNode(), nullptr);
    EXPECT_EQ(root->getNumTreeChildren(), 1);
    EXPECT_EQ(root->getTreeChild(0), c);
    EXPECT_EQ(at(c), Pos(10, 20));
    EXPECT_EQ(root->getHeight(), 40);

    c->setSelected();
    // Unlike removeTreeChild, clearTree deletes the children without a layout, so the old height
    // stands until refreshTree.
    root->clearTree();
    EXPECT_EQ(gone.destroyed, 4);
    EXPECT_EQ(root->getSelectedNode(), nullptr);
    EXPECT_EQ(root->getNumTreeChildren(), 0);
    EXPECT_EQ(root->getHeight(), 40) << "no layout until asked";
    root->refreshTree();
    EXPECT_EQ(root->getHeight(), 20);
    EXPECT_EQ(root->getNumChildren(), 5u);
}

TEST_F(Tree, ChildrenListedAfterARemovedOneStillReportAndRestackTheirSiblings)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    UITree* c = root->addTreeChild(FILE_ICON, "c");
    b->addTreeChild(FILE_ICON, "b1");
    c->addTreeChild(FILE_ICON, "c1");
    root->toggleCollapsed();
    root->removeTreeChild(a);

    b->toggleCollapsed();
    EXPECT_EQ(at(b), Pos(10, 20));
    EXPECT_EQ(at(c), Pos(10, 60)) << "b grew: c moved down";
    c->setSelected();
    EXPECT_EQ(root->getSelectedNode(), c);
    EXPECT_EQ(at(c), Pos(10, 60)) << "selecting moves nothing";
    // Now b and c are 40 high each: 20 + 40 + 40 = 100. Collapsing b gives back 20, which leaves
    // 80 and puts c at 40.
    c->toggleCollapsed();
    EXPECT_EQ(root->getHeight(), 100);
    b->toggleCollapsed();
    EXPECT_EQ(at(c), Pos(10, 40));
    EXPECT_EQ(root->getHeight(), 80);
}

// The listener stands for a script's handler: the engine calls it as a script call.
TEST_F(Tree, ANodeRemovedByAListenerOfItsOwnReportGoesAfterTheDelivery)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    root->addTreeChild(FILE_ICON, "b");
    root->toggleCollapsed();
    KorvTest::DestructionWatch gone;
    a->addEventListener(&gone, EVENT_DISPATCHER_DESTROYED);
    recorder.listen(root, {UITREEEVENT_SELECTED});
    bool removed = false;
    // Replaces the fixture's own callback, so nodes stays empty here and reportsFrom must not be
    // used.
    recorder.onEvent = [root, &removed](Event* event) {
        // Marks the rest of the callback as a script call, so the removal queues the node instead
        // of deleting it during the delivery. It has to be a named local: a temporary would end
        // the mark at once.
        const DeferredDeletion::ScriptCall script;
        // b moves up into the place under the mouse, and a report caused by the release must not
        // take it away as well.
        if (!removed)
            root->removeTreeChild(static_cast<UITreeEvent*>(event)->treeNode);
        removed = true;
    };

    world.press(200, 130, 1000);
    EXPECT_EQ(root->getNumTreeChildren(), 1);
    EXPECT_EQ(root->getSelectedNode(), nullptr);
    EXPECT_EQ(gone.destroyed, 0) << "its press is still being routed";
    world.release(200, 130, 1050);
    world.step();
    EXPECT_EQ(gone.destroyed, 1);
}

TEST_F(Tree, AChildIndexOutsideTheListGivesNull)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* b = root->addTreeChild(FILE_ICON, "b");
    // The last index is 1, so 2 is one past the end. The extremes catch a bounds check that does
    // arithmetic on the index before comparing and so overflows.
    const std::pair<int, UITree*> cases[] = {
        {0, a}, {1, b}, {2, nullptr}, {-1, nullptr}, {INT_MAX, nullptr}, {INT_MIN, nullptr}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(root->getTreeChild(index), expected) << index;
}

TEST_F(Tree, ResizeWidensEveryRowOfTheSubtreeWithoutALayout)
{
    UITree* root = makeRoot();
    UITree* a = root->addTreeChild(FILE_ICON, "a");
    UITree* a1 = a->addTreeChild(FILE_ICON, "a1");
    recorder.listen(root, {UITREEEVENT_NEED_REFRESH});
    // Reaches the grandchild as well, and the highlight stays 2 wider than the cell: 302 for 300.
    root->Resize(300);
    for (UITree* node : {root, a, a1}) {
        EXPECT_EQ(part(node, CELL)->getWidth(), 300);
        EXPECT_EQ(part(node, SELECTOR)->getWidth(), 302);
        EXPECT_EQ(part(node, SELECTOR)->getHeight(), 22);
    }
    EXPECT_EQ(root->getWidth(), 200) << "the width follows at the next layout";
    EXPECT_TRUE(recorder.events.empty());
    root->refreshTree();
    EXPECT_EQ(root->getWidth(), 300);
    EXPECT_EQ(a1->addTreeChild(FILE_ICON, "x")->getWidth(), 300) << "new children take the row width";
}

TEST_F(Tree, LabelIconAndUserDataChangeInPlace)
{
    UITree* root = makeRoot();
    int payload = 7;
    UITree* a = root->addTreeChild(FILE_ICON, "a", &payload);
    EXPECT_EQ(a->getUserData(), &payload);
    EXPECT_EQ(root->addTreeChild(FILE_ICON, "b")->getUserData(), nullptr);
    a->setUserData(nullptr);
    EXPECT_EQ(a->getUserData(), nullptr);

    const Pos labelAt = at(part(a, LABEL));
    a->setLabelText("renamed");
    EXPECT_EQ(a->getLabelText(), "renamed");
    EXPECT_EQ(static_cast<ScreenLabel*>(part(a, LABEL))->getText(), "renamed");
    EXPECT_EQ(at(part(a, LABEL)), labelAt);

    auto* icon = static_cast<ScreenImage*>(part(a, ICON));
    a->setIcon(FOLDER_ICON);
    EXPECT_EQ(
        icon->getTexture(), CoreServices::getInstance()->getMaterialManager()->getTextureByResourcePath(FOLDER_ICON));
    EXPECT_EQ(icon->getWidth(), 12) << "the icon keeps its size";
    EXPECT_EQ(at(icon), Pos(16, 3));
}

TEST_F(Tree, AnEventCarriesItsNodeAndTypeNameOnlyWhenBuiltWithOneAndForgetsADeletedNode)
{
    UITreeEvent bare;
    EXPECT_EQ(bare.treeNode, nullptr);
    EXPECT_EQ(bare.getEventType(), "");
    auto* node = new UITree(FILE_ICON, "node", 100);
    UITreeEvent carrying(node);
    EXPECT_EQ(carrying.treeNode, node);
    EXPECT_EQ(carrying.getEventType(), "UITreeEvent");
    // The event has to learn of the node's end, or treeNode would be left pointing at freed
    // memory.
    delete node;
    EXPECT_EQ(carrying.treeNode, nullptr);
}

// A child that someone else deletes leaves the node's list, and a selection of it goes with it.
TEST_F(Tree, AChildDeletedElsewhereLeavesTheNode)
{
    UITree* root = makeRoot();
    UITree* first = root->addTreeChild(FILE_ICON, "first");
    UITree* second = root->addTreeChild(FILE_ICON, "second");
    root->toggleCollapsed();
    second->setSelected();
    ASSERT_EQ(root->getSelectedNode(), second);
    // Deleted directly and not through removeTreeChild, so the root has to learn of it from the
    // child's own destruction.
    delete first;
    ASSERT_EQ(root->getNumTreeChildren(), 1);
    EXPECT_EQ(root->getTreeChild(0), second);
    root->refreshTree();
    EXPECT_EQ(at(second), Pos(10, 20)) << "stacked first";
    delete second;
    EXPECT_EQ(root->getNumTreeChildren(), 0);
    EXPECT_EQ(root->getSelectedNode(), nullptr);
    root->refreshTree();
    EXPECT_EQ(root->getHeight(), 20);
    world.step();
}

} // namespace
