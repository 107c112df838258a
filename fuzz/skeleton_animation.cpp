#include "KorvFuzz.h"

#include "KorvBoneTrack.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonFiles.h"

using namespace Korvid;

namespace {

// The bones the animations name: a root and one child.
KorvTest::Bytes twoBones()
{
    return KorvTest::skeletonFile({KorvTest::BoneSpec("root"), KorvTest::BoneSpec("arm", 0)});
}

} // namespace

// Location, scale and rotation channels, a dropped curve type and a repeated one.
std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    const KorvTest::CurveSpec slide{CURVE_LOC_X, {{0, 0}, {10, 1}}};
    const KorvTest::CurveSpec grow{CURVE_SCALE_Y, {{1, 0}, {2, 1}}};
    const KorvTest::CurveSpec dropped{12, {{1, 1}}};
    std::vector<KorvTest::CurveSpec> turn;
    for (uint32_t type = CURVE_QUAT_W; type <= CURVE_QUAT_Z; ++type)
        turn.push_back({type, {{type == CURVE_QUAT_W ? 1.0 : 0.0, 0}, {0.5, 1}}});
    return {KorvTest::animationFile(1, {{1, {slide, grow, dropped, slide}}, {0, turn}})};
}

void KorvFuzz::read(const Bytes& input)
{
    Skeleton skeleton;
    skeleton.loadSkeletonFromBytes(twoBones(), "two bones");
    if (skeleton.addAnimation("fuzzed", String(inputFile(input)))) {
        skeleton.playAnimation("fuzzed", false);
        skeleton.Update();
    }
}
