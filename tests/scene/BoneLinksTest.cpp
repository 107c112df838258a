// Parent-bone links set one by one: the refusal of a parent below the bone follows few links,
// counted (Bone::parentBoneLinksFollowed), never timed.
#include "KorvBone.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

using namespace Korvid;

namespace {

class BoneLinks : public KorvTest::SceneTest {
protected:
    // A chain of the bones, each new one hanging from the last or the last from the new one.
    void chain(bool newHangsFromLast)
    {
        bones.push_back(std::make_unique<Bone>("0"));
        for (int link = 1; link < LINKS; ++link) {
            bones.push_back(std::make_unique<Bone>(String(std::to_string(link))));
            Bone* last = bones[bones.size() - 2].get();
            Bone* made = bones.back().get();
            if (newHangsFromLast)
                made->setParentBone(last);
            else
                last->setParentBone(made);
        }
    }

    static constexpr int LINKS = 3000;
    std::vector<std::unique_ptr<Bone>> bones;
};

} // namespace

TEST_F(BoneLinks, AChainSetLinkByLinkFollowsAFewLinksPerLinkAndStillRefusesItsLoop)
{
    for (const bool newHangsFromLast : {true, false}) {
        bones.clear();
        const std::size_t before = Bone::parentBoneLinksFollowed();
        chain(newHangsFromLast);
        EXPECT_LE(Bone::parentBoneLinksFollowed() - before, std::size_t(2 * LINKS)) << newHangsFromLast;

        Bone* top = newHangsFromLast ? bones.front().get() : bones.back().get();
        Bone* bottom = newHangsFromLast ? bones.back().get() : bones.front().get();
        testing::internal::CaptureStderr();
        top->setParentBone(bottom);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bone: refused a parent bone below itself\n");
        EXPECT_EQ(top->getParentBone(), nullptr);
    }
}

TEST_F(BoneLinks, ABoneNoLinkPointsAtAnyMoreTakesAParentUnwalked)
{
    chain(true);
    Bone* far = bones.back().get();
    struct Case {
        const char* what;
        void (*unlink)(std::unique_ptr<Bone>& hanging);
    };
    const Case cases[] = {
        {"its bone hangs elsewhere", [](std::unique_ptr<Bone>& hanging) { hanging->setParentBone(nullptr); }},
        {"its bone ended", [](std::unique_ptr<Bone>& hanging) { hanging.reset(); }},
    };
    for (const Case& c : cases) {
        Bone top("top");
        auto hanging = std::make_unique<Bone>("hanging");
        hanging->setParentBone(&top);
        c.unlink(hanging);
        const std::size_t before = Bone::parentBoneLinksFollowed();
        top.setParentBone(far);
        EXPECT_EQ(Bone::parentBoneLinksFollowed() - before, 0u) << c.what;
        EXPECT_EQ(top.getParentBone(), far) << c.what;
    }
    // A bone that outlives the bone it hangs from ends after it.
    auto top = std::make_unique<Bone>("top");
    Bone hanging("hanging");
    hanging.setParentBone(top.get());
    top.reset();
    EXPECT_EQ(hanging.getParentBone(), nullptr);
}
