// Scenes, cameras and lines under entity updates that delete what the frame is using, and
// under entities whose listeners were all removed before they ended.
#include "KorvCamera.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScene.h"
#include "KorvSceneLine.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvid;
using KorvTest::Log;
using KorvTest::LoggingEntity;

namespace {

// A logging entity whose update also runs a function, which may delete anything.
class CallingEntity : public LoggingEntity {
public:
    using LoggingEntity::LoggingEntity;

    // Runs the hook after the update is logged, so the entity's own entry comes before any
    // "deleted" entry its hook causes. Nothing touches a member once the hook has returned,
    // because the entity may be gone by then.
    void Update() override
    {
        LoggingEntity::Update();
        // A local copy, because the hook may delete this entity and onUpdate with it. Calling the
        // member directly would destroy the function object and its captures while they are still
        // running.
        const std::function<void()> call = onUpdate;
        if (call)
            call();
    }

    std::function<void()> onUpdate;
};

struct FrameCase {
    const char* name;
    // What the first entity's update deletes.
    std::function<void(Scene* scene, CallingEntity* first, LoggingEntity* second)> deletion;
    // The whole log of one manager update, compared entry by entry, so a missing, extra or
    // reordered call fails the case.
    Log expected;
};

class SceneLife : public KorvTest::SceneTest {};

TEST_F(SceneLife, TheScenePassGoesOnWhenAnUpdateDeletesWhatItIsUsing)
{
    // The closing loadIdentity, witness update and witness render come from a second scene and
    // show that the pass went on. Deleting the camera lets all three updates finish but leaves the
    // scene undrawn.
    const FrameCase cases[] = {
        {"the entity itself", [](Scene*, CallingEntity* first, LoggingEntity*) { delete first; },
            {"loadIdentity", "first update", "first deleted", "second update", "third update", "second render",
                "third render", "loadIdentity", "witness update", "witness render"}},
        {"the entity after it", [](Scene*, CallingEntity*, LoggingEntity* second) { delete second; },
            {"loadIdentity", "first update", "second deleted", "third update", "first render", "third render",
                "loadIdentity", "witness update", "witness render"}},
        {"the scene", [](Scene* scene, CallingEntity*, LoggingEntity*) { delete scene; },
            {"loadIdentity", "first update", "third deleted", "second deleted", "first deleted", "loadIdentity",
                "witness update", "witness render"}},
        {"the scene's camera", [](Scene* scene, CallingEntity*, LoggingEntity*) { delete scene->getDefaultCamera(); },
            {"loadIdentity", "first update", "second update", "third update", "loadIdentity", "witness update",
                "witness render"}},
    };
    for (const FrameCase& frame : cases) {
        SCOPED_TRACE(frame.name);
        auto* scene = new Scene();
        // Lets the deletion of the scene take its entities along; the case that does so expects
        // third, second and first to go in that order.
        scene->ownsChildren = true;
        auto* first = new CallingEntity(log, "first");
        auto* second = new LoggingEntity(log, "second");
        scene->addEntity(first);
        scene->addEntity(second);
        scene->addEntity(new LoggingEntity(log, "third"));
        Scene after;
        LoggingEntity witness(log, "witness");
        after.addEntity(&witness);
        first->onUpdate = [&frame, scene, first, second] { frame.deletion(scene, first, second); };
        log.clear();
        manager()->Update();
        EXPECT_EQ(log, frame.expected);
        // The case that deletes the scene has already freed it, so the manager is asked whether it
        // still lists the pointer before a second delete.
        if (manager()->lists(scene))
            delete scene;
    }
}

TEST_F(SceneLife, ALineForgetsAnEntityWhoseListenersWereRemovedBeforeItEnded)
{
    auto* moved = new SceneEntity();
    moved->setPosition(7, 8, 9);
    SceneEntity other;
    SceneLine line(moved, &other);
    line.setStart(Vector3(1, 2, 3));
    line.setEnd(Vector3(4, 5, 6));
    // This also removes whatever listener the line put on the entity, so no event can tell the
    // line about the deletion that follows.
    moved->removeAllHandlers();
    delete moved;
    line.Render();
    const Polygon* polygon = line.getMesh()->getPolygon(0);
    // The vertices hold the points set by hand: x is 1 and not the 7 of the deleted entity. The
    // other end keeps its y of 5 too, although its entity is still alive.
    EXPECT_EQ(polygon->getVertex(0)->x, 1);
    EXPECT_EQ(polygon->getVertex(0)->z, 3);
    EXPECT_EQ(polygon->getVertex(1)->y, 5);
}

} // namespace
