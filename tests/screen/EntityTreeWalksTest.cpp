// The work of the walks over child lists that adding a child and spreading a value down a tree
// do: counted in entities visited (Entity::treeEntitiesVisited), never timed.
#include "KorvRecordingRenderer.h"
#include "KorvScreenEntity.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::RecordingRenderer;

namespace {

// A few visits per link: what a tree built link by link may cost at most.
constexpr std::size_t VISITS_PER_LINK = 8;

std::size_t visitsOf(const std::function<void()>& work)
{
    const std::size_t before = Entity::treeEntitiesVisited();
    work();
    return Entity::treeEntitiesVisited() - before;
}

// A screen entity that shows the renderer it draws with.
class Node : public ScreenEntity {
public:
    using ScreenEntity::renderer;
};

// Entities that end with the fixture.
class Walks : public testing::Test {
protected:
    Node* make()
    {
        made.push_back(std::make_unique<Node>());
        return made.back().get();
    }

    RecordingRenderer renderer;
    std::vector<std::unique_ptr<Node>> made;
};

} // namespace

TEST_F(Walks, ChainsBuiltLinkByLinkCostAFewVisitsPerLink)
{
    constexpr int LINKS = Entity::MAX_DEPTH - 1;
    struct Case {
        const char* what;
        bool downwards;
    };
    for (const Case c : {Case{"each new entity added under the last", true},
             Case{"each new entity taking the last under itself", false}}) {
        made.clear();
        Node* top = make();
        Node* end = top;
        top->setRenderer(&renderer);
        top->setDefaultScreenOptions(true);
        const std::size_t visits = visitsOf([&] {
            for (int link = 0; link < LINKS; ++link) {
                Node* next = make();
                if (c.downwards) {
                    end->addChild(next);
                    end = next;
                } else {
                    next->addChild(top);
                    top = next;
                }
            }
        });
        EXPECT_LE(visits, VISITS_PER_LINK * LINKS) << c.what;
        // Every link was taken, and the values spread as far as they went.
        int depth = 1;
        for (Entity* node = end; node != top; node = node->getParentEntity())
            ++depth;
        EXPECT_EQ(depth, LINKS + 1) << c.what;
        EXPECT_EQ(end->snapToPixels, c.downwards) << c.what;
        // One more link is refused, for the same small work.
        Node* beyond = make();
        const std::size_t refusal = visitsOf([&] {
            testing::internal::CaptureStderr();
            if (c.downwards)
                end->addChild(beyond);
            else
                beyond->addChild(top);
            testing::internal::GetCapturedStderr();
        });
        EXPECT_EQ(beyond->getNumChildren() + (beyond->getParentEntity() ? 1u : 0u), 0u) << c.what;
        EXPECT_LE(refusal, VISITS_PER_LINK) << c.what;
    }
}

TEST_F(Walks, SpreadsVisitAnEntityListedManyTimesOnce)
{
    // Each level lists the one below it ten times: ten thousand paths down to the bottom.
    constexpr int LEVELS = 5;
    constexpr int LISTINGS = 10;
    std::vector<Node*> levels{make()};
    for (int level = 1; level < LEVELS; ++level) {
        Node* below = make();
        for (int listing = 0; listing < LISTINGS; ++listing)
            levels.back()->addChild(below);
        levels.push_back(below);
    }
    const std::size_t entries = (LEVELS - 1) * LISTINGS + 1;
    EXPECT_LE(visitsOf([&] { levels.front()->setRenderer(&renderer); }), entries);
    EXPECT_LE(visitsOf([&] { levels.front()->setDefaultScreenOptions(true); }), entries);
    EXPECT_EQ(levels.back()->renderer, &renderer);
    EXPECT_TRUE(levels.back()->snapToPixels);
    // The same value again: the tree holds it already.
    EXPECT_EQ(visitsOf([&] { levels.front()->setDefaultScreenOptions(true); }), 1u);
}

TEST_F(Walks, ASpreadReachesWhatChangedBelowAlongItsPathOnly)
{
    // Fifty branches of twenty under the root; one entity deep in one branch is changed alone.
    constexpr int BRANCHES = 50;
    constexpr int BRANCH_LENGTH = 20;
    Node* root = make();
    std::vector<Node*> branchEnds;
    for (int branch = 0; branch < BRANCHES; ++branch) {
        Node* end = root;
        for (int link = 0; link < BRANCH_LENGTH; ++link) {
            Node* next = make();
            end->addChild(next);
            end = next;
        }
        branchEnds.push_back(end);
    }
    root->setRenderer(&renderer);
    root->setDefaultScreenOptions(false);
    Node* changed = branchEnds[BRANCHES / 2];
    const std::size_t pathAndBranches = BRANCHES + 2 * BRANCH_LENGTH;

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> spread;
        std::function<bool()> reached;
    };
    ScreenEntity otherParent;
    RecordingRenderer other;
    const Case cases[] = {
        {"snapping switched through its setter", [&] { changed->setSnapToPixels(true); },
            [&] { root->setDefaultScreenOptions(false); }, [&] { return !changed->snapToPixels; }},
        {"another renderer given alone", [&] { changed->setRenderer(&other); }, [&] { root->setRenderer(&renderer); },
            [&] { return changed->renderer == &renderer; }},
        {"another renderer from a second parent",
            [&] {
                otherParent.setRenderer(&other);
                otherParent.addChild(changed);
            },
            [&] { root->setRenderer(&renderer); }, [&] { return changed->renderer == &renderer; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_LE(visitsOf(c.spread), pathAndBranches) << c.what;
        EXPECT_TRUE(c.reached()) << c.what;
    }
    otherParent.removeChild(changed);
}
