/*
 * Binds bones, bone tracks, skeletons and skeleton animations to Lua as four tables that pair a
 * name with a C function. The functions are template instances made from constructor parameter
 * types or member pointers, so the tables hold no logic of their own. A script call goes from the
 * registered name to such an instance, which then works on the object behind the handle. The
 * tables sit outside the unnamed namespace because the list of row groups in the module's entry
 * file refers to them, while the argument defaults stay private to this file.
 */
#include "KorvBone.h"
#include "KorvBoneTrack.h"
#include "KorvColor.h"
#include "KorvEngineHeld.h"
#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonAnimation.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Parameter indexes count from 0 and leave out the object itself, so optional<1> is the second
// parameter of playAnimation and of playAnimationByIndex. A script that gives only the first
// argument gets false for the second; the first has no default.
constexpr auto playOnceDefaults = defaults(optional<1>(false));
// BoneTrack::Play takes its flag as the first parameter, hence index 0 and a constant apart from
// the one above.
constexpr auto trackPlayDefaults = defaults(optional<0>(false));

} // namespace

// The matrices can be reached in two ways: the get and set rows touch the field directly, while
// rows such as Bone_getRestMatrix and Bone_setRestMatrix go through the member function. The null
// pair must stay last, because the table is handed on as a bare pointer without a length.
const luaL_Reg boneRows[] = {
    {"Bone", construct<Bone, String>},
    {"Bone_get_parentBoneId", get<&Bone::parentBoneId>},
    {"Bone_set_parentBoneId", set<&Bone::parentBoneId>},
    {"Bone_get_boneMatrix", get<&Bone::boneMatrix>},
    {"Bone_set_boneMatrix", set<&Bone::boneMatrix>},
    {"Bone_get_restMatrix", get<&Bone::restMatrix>},
    {"Bone_set_restMatrix", set<&Bone::restMatrix>},
    {"Bone_get_baseMatrix", get<&Bone::baseMatrix>},
    {"Bone_set_baseMatrix", set<&Bone::baseMatrix>},
    {"Bone_enableBoneLabel", method<&Bone::enableBoneLabel>},
    {"Bone_getName", method<&Bone::getName>},
    {"Bone_Render", method<&Bone::Render>},
    {"Bone_setParentBone", method<&Bone::setParentBone>},
    {"Bone_addChildBone", method<&Bone::addChildBone>},
    {"Bone_getParentBone", method<&Bone::getParentBone>},
    {"Bone_getNumChildBones", method<&Bone::getNumChildBones>},
    {"Bone_getChildBone", method<&Bone::getChildBone>},
    {"Bone_getBoneMatrix", method<&Bone::getBoneMatrix>},
    {"Bone_setBoneMatrix", method<&Bone::setBoneMatrix>},
    {"Bone_getRestMatrix", method<&Bone::getRestMatrix>},
    {"Bone_getFullRestMatrix", method<&Bone::getFullRestMatrix>},
    {"Bone_getParentRestMatrix", method<&Bone::getParentRestMatrix>},
    {"Bone_getFinalMatrix", method<&Bone::getFinalMatrix>},
    {"Bone_setRestMatrix", method<&Bone::setRestMatrix>},
    {"Bone_setBaseMatrix", method<&Bone::setBaseMatrix>},
    {"Bone_getBaseMatrix", method<&Bone::getBaseMatrix>},
    {"Bone_getFullBaseMatrix", method<&Bone::getFullBaseMatrix>},
    {"delete_Bone", destroy<Bone>},
    {nullptr, nullptr},
};

// The compiler cannot compare a row's string with the member pointer beside it. If
// BoneTrack_get_LocXVec were paired with &BoneTrack::LocYVec, the file would still build and
// scripts would read the wrong member.
const luaL_Reg boneTrackRows[] = {
    {"BoneTrack", construct<BoneTrack, Bone*, double>},
    {"BoneTrack_get_LocXVec", get<&BoneTrack::LocXVec>},
    {"BoneTrack_set_LocXVec", set<&BoneTrack::LocXVec>},
    {"BoneTrack_get_LocYVec", get<&BoneTrack::LocYVec>},
    {"BoneTrack_set_LocYVec", set<&BoneTrack::LocYVec>},
    {"BoneTrack_get_LocZVec", get<&BoneTrack::LocZVec>},
    {"BoneTrack_set_LocZVec", set<&BoneTrack::LocZVec>},
    {"BoneTrack_get_ScaleXVec", get<&BoneTrack::ScaleXVec>},
    {"BoneTrack_set_ScaleXVec", set<&BoneTrack::ScaleXVec>},
    {"BoneTrack_get_ScaleYVec", get<&BoneTrack::ScaleYVec>},
    {"BoneTrack_set_ScaleYVec", set<&BoneTrack::ScaleYVec>},
    {"BoneTrack_get_ScaleZVec", get<&BoneTrack::ScaleZVec>},
    {"BoneTrack_set_ScaleZVec", set<&BoneTrack::ScaleZVec>},
    {"BoneTrack_get_boneQuat", get<&BoneTrack::boneQuat>},
    {"BoneTrack_set_boneQuat", set<&BoneTrack::boneQuat>},
    {"BoneTrack_get_QuatWVec", get<&BoneTrack::QuatWVec>},
    {"BoneTrack_set_QuatWVec", set<&BoneTrack::QuatWVec>},
    {"BoneTrack_get_QuatXVec", get<&BoneTrack::QuatXVec>},
    {"BoneTrack_set_QuatXVec", set<&BoneTrack::QuatXVec>},
    {"BoneTrack_get_QuatYVec", get<&BoneTrack::QuatYVec>},
    {"BoneTrack_set_QuatYVec", set<&BoneTrack::QuatYVec>},
    {"BoneTrack_get_QuatZVec", get<&BoneTrack::QuatZVec>},
    {"BoneTrack_set_QuatZVec", set<&BoneTrack::QuatZVec>},
    {"BoneTrack_Play", method<&BoneTrack::Play, trackPlayDefaults>},
    {"BoneTrack_Stop", method<&BoneTrack::Stop>},
    {"BoneTrack_Update", method<&BoneTrack::Update>},
    {"BoneTrack_setSpeed", method<&BoneTrack::setSpeed>},
    {"delete_BoneTrack", destroy<BoneTrack>},
    {nullptr, nullptr},
};

// The namesFile index follows the position of the file name: 0 for the constructor and
// loadSkeleton, 1 for addAnimation, where it is the second argument. The constructor uses
// constructWith because it has such a marker to pass along with its parameter types.
const luaL_Reg skeletonRows[] = {
    {"Skeleton", constructWith<Skeleton, namesFile<0>, String>},
    {"Skeleton_loadSkeleton", method<&Skeleton::loadSkeleton, namesFile<0>>},
    {"Skeleton_playAnimation", method<&Skeleton::playAnimation, playOnceDefaults>},
    {"Skeleton_playAnimationByIndex", method<&Skeleton::playAnimationByIndex, playOnceDefaults>},
    {"Skeleton_addAnimation", method<&Skeleton::addAnimation, namesFile<1>>},
    {"Skeleton_getAnimation", method<&Skeleton::getAnimation>},
    {"Skeleton_Update", method<&Skeleton::Update>},
    {"Skeleton_getBoneByName", method<&Skeleton::getBoneByName>},
    {"Skeleton_bonesVisible", method<&Skeleton::bonesVisible>},
    {"Skeleton_enableBoneLabels", method<&Skeleton::enableBoneLabels>},
    {"Skeleton_getNumBones", method<&Skeleton::getNumBones>},
    {"Skeleton_getBone", method<&Skeleton::getBone>},
    {"Skeleton_getCurrentAnimation", method<&Skeleton::getCurrentAnimation>},
    {"delete_Skeleton", destroy<Skeleton>},
    {nullptr, nullptr},
};

// Play is bound without a defaults constant here, unlike BoneTrack::Play.
const luaL_Reg skeletonAnimationRows[] = {
    {"SkeletonAnimation", construct<SkeletonAnimation, String, double>},
    {"SkeletonAnimation_addBoneTrack", method<&SkeletonAnimation::addBoneTrack>},
    {"SkeletonAnimation_getName", method<&SkeletonAnimation::getName>},
    {"SkeletonAnimation_Play", method<&SkeletonAnimation::Play>},
    {"SkeletonAnimation_Stop", method<&SkeletonAnimation::Stop>},
    {"SkeletonAnimation_Update", method<&SkeletonAnimation::Update>},
    {"SkeletonAnimation_setSpeed", method<&SkeletonAnimation::setSpeed>},
    {"delete_SkeletonAnimation", destroy<SkeletonAnimation>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
