#include "KorvFuzz.h"

#include "KorvBone.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonFiles.h"

using namespace Korvid;

// A chain with a later parent, a root with flag 2 and a name cut by a zero byte.
std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    KorvTest::BoneSpec shin("shin", 1);
    shin.position = Vector3(0, -1, 0);
    KorvTest::BoneSpec thigh(std::string("thigh\0x", 7), 2);
    KorvTest::BoneSpec hip("hip", -1, 2);
    hip.rotation.createFromAxisAngle(0, 1, 0, 90);
    return {KorvTest::skeletonFile({shin, thigh, hip}), KorvTest::skeletonFile({})};
}

void KorvFuzz::read(const Bytes& input)
{
    Skeleton skeleton(String(inputFile(input)));
    for (unsigned int id = 0; id < skeleton.getNumBones(); ++id)
        skeleton.getBone(static_cast<int>(id))->getFullRestMatrix();
}
