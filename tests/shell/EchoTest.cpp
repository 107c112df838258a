// Echoes draw another entity a second time under their own transform.
#include "KorvRecordingRenderer.h"
#include "KorvScreenEntity.h"
#include "KorvTestCore.h"
#include "sceneecho.h"
#include "screenecho.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records where the renderer's modelview puts its origin each time it is drawn.
class Probe : public Korvid::ScreenEntity {
public:
    explicit Probe(KorvTest::RecordingRenderer& renderer)
        : recording(renderer)
    {
    }
    void Render() override { origins.push_back(recording.modelview.getPosition()); }

    KorvTest::RecordingRenderer& recording;
    std::vector<Korvid::Vector3> origins;
};

template <typename Echo>
class Echoes : public ::testing::Test {
protected:
    // Owns the service hub that entities reach, and ends it with the test.
    KorvTest::TestCore core;
    KorvTest::RecordingRenderer renderer;
};

using EchoKinds = ::testing::Types<ScreenEcho, SceneEcho>;
TYPED_TEST_SUITE(Echoes, EchoKinds);

TYPED_TEST(Echoes, DrawTheEntityUnderTheEchoWithoutTakingItFromItsParent)
{
    Korvid::Entity parent;
    Korvid::Entity sibling;
    Probe probe(this->renderer);
    parent.addChild(&probe);
    parent.addChild(&sibling);
    TypeParam echo(&probe);
    EXPECT_EQ(echo.getEntity(), &probe);
    EXPECT_EQ(echo.bBox.x, 1);
    EXPECT_EQ(echo.bBox.z, 1);
    echo.setRenderer(&this->renderer);
    echo.setPosition(30, 40, 0);
    echo.updateEntityMatrix();

    echo.transformAndRender();
    ASSERT_EQ(probe.origins.size(), 1u);
    // A 2D echo's children are drawn from the corner of its 1 x 1 box.
    EXPECT_NEAR(probe.origins[0].x, 30, 0.5);
    EXPECT_NEAR(probe.origins[0].y, 40, 0.5);
    EXPECT_EQ(echo.getNumChildren(), 0u);
    EXPECT_EQ(probe.getParentEntity(), &parent);
    ASSERT_EQ(parent.getNumChildren(), 2u);
    EXPECT_EQ(parent.getChildAtIndex(0), &probe) << "kept in its place";
}

// Records the parent it has while it is drawn.
class ParentProbe : public Korvid::ScreenEntity {
public:
    void Render() override { parentsSeen.push_back(getParentEntity()); }
    std::vector<Korvid::Entity*> parentsSeen;
};

TYPED_TEST(Echoes, TheEntityKeepsItsParentWhileTheEchoDrawsIt)
{
    Korvid::Entity parent;
    ParentProbe probe;
    parent.addChild(&probe);
    TypeParam echo(&probe);
    echo.setRenderer(&this->renderer);
    echo.transformAndRender();
    ASSERT_EQ(probe.parentsSeen.size(), 1u);
    EXPECT_EQ(probe.parentsSeen[0], &parent);
}

TYPED_TEST(Echoes, TwoEchoesOfEachOtherDrawEachOtherOnce)
{
    Probe probe(this->renderer);
    TypeParam first(nullptr);
    TypeParam second(&first);
    first.entity = &second;
    first.addChild(&probe);
    first.setRenderer(&this->renderer);
    second.setRenderer(&this->renderer);
    first.transformAndRender();
    // first draws probe, then second, which draws first again (probe a second time); that
    // echo of first does not draw second again.
    EXPECT_EQ(probe.origins.size(), 2u);
    first.removeChild(&probe);
}

TYPED_TEST(Echoes, AnEntityWithoutParentEndsWithoutOne)
{
    Probe probe(this->renderer);
    TypeParam echo(&probe);
    echo.setRenderer(&this->renderer);
    echo.transformAndRender();
    EXPECT_EQ(probe.origins.size(), 1u);
    EXPECT_EQ(probe.getParentEntity(), nullptr);
}

TYPED_TEST(Echoes, AnEchoOfItsOwnAncestorDrawsWithoutMovingIt)
{
    Korvid::Entity root;
    TypeParam echo(&root);
    root.addChild(&echo);
    echo.setRenderer(&this->renderer);
    echo.transformAndRender();
    EXPECT_EQ(echo.getParentEntity(), &root);
    EXPECT_EQ(root.getNumChildren(), 1u);
    EXPECT_EQ(echo.getNumChildren(), 0u);

    TypeParam empty(nullptr);
    empty.setRenderer(&this->renderer);
    empty.transformAndRender();
}

} // namespace
