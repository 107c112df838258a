/*
 * Runs the skeleton, bone, track and animation entries of the `K` module from Lua and checks what
 * the script sees. SetUp leaves the globals `root`, `child`, `m` and `skeleton` in the Lua state,
 * and each test builds on them with further script. Plain results are compared as Lua expressions,
 * while object identity is checked by comparing the native pointers that two expressions yield.
 */
#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

using KorvTest::LuaTestState;

namespace {

// Bones, tracks and animations made by a script, and a skeleton whose file is missing.
class ScriptSkeleton : public testing::Test {
protected:
    void SetUp() override
    {
        // The links are made in both directions, since adding a child and setting a parent are
        // separate entries. The matrix is moved to (9, 9, 9) after it was assigned, so a bone that
        // kept a reference instead of a copy would not read back (1, 2, 3).
        ASSERT_EQ(lua.run("root = K.Bone('root'); child = K.Bone('child')\n"
                          "K.Bone_addChildBone(root, child); K.Bone_setParentBone(child, root)\n"
                          "m = K.Matrix4(); K.Matrix4_setPosition(m, 1, 2, 3)\n"
                          "K.Bone_set_baseMatrix(root, m); K.Matrix4_setPosition(m, 9, 9, 9)\n"
                          "skeleton = K.Skeleton('missing.skeleton')"),
            "");
    }

    LuaTestState lua;
};

TEST_F(ScriptSkeleton, BonesLinkAndCopyTheirMatrices)
{
    lua.expectAll({
        {"K.Bone_getName(child)", "'child'"},
        {"K.Bone_getNumChildBones(root)", "1"},
        {"K.Bone_getChildBone(child, 0)", "nil"},
        {"K.Bone_getParentBone(root)", "nil"},
        {"K.Vector3_get_y(K.Matrix4_getPosition(K.Bone_getBaseMatrix(root)))", "2"},
        {"K.Vector3_get_z(K.Matrix4_getPosition(K.Bone_getFullBaseMatrix(root)))", "3"},
        {"K.Vector3_get_x(K.Matrix4_getPosition(K.Bone_get_baseMatrix(root)))", "1"},
    });
    // With one child, index 5 still answers that child, whereas a bone without children answers
    // nil even for index 0.
    EXPECT_EQ(lua.wordOf("K.Bone_getChildBone(root, 5)"), lua.wordOf("child"));
    EXPECT_EQ(lua.wordOf("K.Bone_getParentBone(child)"), lua.wordOf("root"));
}

// Parent links that would close a loop are refused, so the combined matrices always end.
TEST_F(ScriptSkeleton, ABoneRefusesItselfOrADescendantAsParentWithOneLogLine)
{
    for (const char* loop : {"K.Bone_setParentBone(root, root)", "K.Bone_setParentBone(root, child)"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(lua.run(loop), "") << loop;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bone: refused a parent bone below itself\n") << loop;
    }
    // Only the root was given a base matrix, so the child's full base matrix shows x = 1 from its
    // parent, while its final matrix stays at x = 0.
    lua.expectAll({
        {"K.Bone_getParentBone(root)", "nil"},
        {"K.Vector3_get_x(K.Matrix4_getPosition(K.Bone_getFinalMatrix(child)))", "0"},
        {"K.Vector3_get_x(K.Matrix4_getPosition(K.Bone_getFullBaseMatrix(child)))", "1"},
    });
    // A bone outside the chain is still accepted, so the refusal concerns loops and not every new
    // parent.
    ASSERT_EQ(lua.run("other = K.Bone('other'); K.Bone_setParentBone(root, other)"), "");
    EXPECT_EQ(lua.wordOf("K.Bone_getParentBone(root)"), lua.wordOf("other"));
}

// Indexes and names outside the skeleton give nil; nothing plays before an animation exists.
TEST_F(ScriptSkeleton, AnEmptySkeletonAnswersNilAndIgnoresUnknownAnimations)
{
    ASSERT_EQ(lua.run("K.Skeleton_playAnimation(skeleton, 'walk')\n"
                      "K.Skeleton_playAnimationByIndex(skeleton, 3)\n"
                      "K.Skeleton_Update(skeleton)"),
        "");
    lua.expectAll({
        {"K.Skeleton_getNumBones(skeleton)", "0"},
        {"K.Skeleton_getBone(skeleton, 0)", "nil"},
        {"K.Skeleton_getBone(skeleton, -1)", "nil"},
        {"K.Skeleton_getBoneByName(skeleton, 'root')", "nil"},
        {"K.Skeleton_getAnimation(skeleton, 'walk')", "nil"},
        {"K.Skeleton_getCurrentAnimation(skeleton)", "nil"},
        {"K.Skeleton_addAnimation(skeleton, 'walk', 'missing.anim')", "false"},
    });
}

TEST_F(ScriptSkeleton, AnimationsAndTracksTakeTheirPlaySwitches)
{
    // The vector's x becomes 7 after the track took it; reading 1 later proves that the track
    // holds its own copy.
    ASSERT_EQ(lua.run("animation = K.SkeletonAnimation('wave', 2)\n"
                      "track = K.BoneTrack(root, 2)\n"
                      "K.SkeletonAnimation_addBoneTrack(animation, track)\n"
                      "v = K.Vector3(1, 2, 3); K.BoneTrack_set_LocXVec(track, v); K.Vector3_set_x(v, 7)\n"
                      "K.BoneTrack_setSpeed(track, 2); K.BoneTrack_Stop(track)"),
        "");
    lua.expectAll({
        {"K.SkeletonAnimation_getName(animation)", "'wave'"},
        {"K.Vector3_get_x(K.BoneTrack_get_LocXVec(track))", "1"},
    });
    EXPECT_NE(lua.errorOf("K.SkeletonAnimation_Play(animation)").find("#2"), std::string::npos);
    // The animation owns the track from now on: adding it again is refused, collecting deletes nothing.
    EXPECT_NE(
        lua.errorOf("K.SkeletonAnimation_addBoneTrack(K.SkeletonAnimation('other', 1), track)").find("another owner"),
        std::string::npos);
    // The track's handle is collected first, while the animation still lives, and only then is the
    // animation deleted.
    ASSERT_EQ(lua.run("track = nil; collectgarbage(); collectgarbage(); K.delete_SkeletonAnimation(animation)"), "");
    EXPECT_NE(lua.errorOf("K.Bone(1)").find("#1"), std::string::npos);
}

} // namespace
