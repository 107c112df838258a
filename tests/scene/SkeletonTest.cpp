// Skeletons read from skeleton files: the bone hierarchy, the bones' matrices, the debug
// drawing, and the refusal of corrupt files.

#include "KorvBone.h"
#include "KorvFontManager.h"
#include "KorvGeometryAsserts.h"
#include "KorvLabel.h"
#include "KorvSceneLabel.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonFiles.h"
#include "KorvTestSupport.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::BoneSpec;
using KorvTest::Bytes;

namespace {

Quaternion aboutAxis(double x, double y, double z, double degrees)
{
    // The axis goes in as three separate numbers and the angle last, in degrees, so 90 is a
    // quarter turn.
    Quaternion q;
    q.createFromAxisAngle(x, y, z, degrees);
    return q;
}

// shin (0) hangs from thigh (1), which hangs from hip (2), a root bone stored with flag 2:
// parents may come later in the file.
std::vector<BoneSpec> leg()
{
    // The second value is the parent's index in the list returned below, so the order there
    // matters: shin must stay at 0, thigh at 1 and hip at 2, or the links point at other bones. At
    // this point in the file bone 1 has not been read yet, so a parent cannot be looked up while
    // its child is being read.
    BoneSpec shin{"shin", 1};
    shin.position = Vector3(0, -1, 0);
    shin.restPosition = Vector3(0, -1, 0);
    BoneSpec thigh{"thigh", 2};
    thigh.position = Vector3(0, -2, 0);
    thigh.rotation = aboutAxis(1, 0, 0, 30);
    thigh.restPosition = Vector3(0, -2, 0);
    thigh.restRotation = aboutAxis(1, 0, 0, 30);
    BoneSpec hip{"hip", -1, 2};
    hip.position = Vector3(1, 3, 0);
    // No other bone of the leg sets a scale. It enters the hip's base matrix but not its rest
    // matrix, which is what lets the matrix test tell the two poses apart; positions and rotations
    // are the same in both.
    hip.scale = Vector3(2, 2, 2);
    hip.rotation = aboutAxis(0, 1, 0, 90);
    hip.restPosition = Vector3(1, 3, 0);
    hip.restRotation = aboutAxis(0, 1, 0, 90);
    return {shin, thigh, hip};
}

// Fixture with two ways into the loader: load() goes through a real file and the constructor,
// refusalLines() hands bytes straight to loadSkeletonFromBytes and checks that they are turned
// down.
class Skeletons : public KorvTest::SceneTest {
protected:
    // A skeleton read from the bytes through a file of the file layer.
    std::unique_ptr<Skeleton> load(const Bytes& bytes)
    {
        // Each call uses the same file name, so a test that loads twice, such as
        // RestScaleChangesNothing, keeps reading the first skeleton after its file has been
        // written again.
        folder.write("skeleton.skel", bytes);
        return std::make_unique<Skeleton>(String(folder.file("skeleton.skel")));
    }

    // How many lines the refusal of the bytes logged.
    int refusalLines(const Bytes& bytes)
    {
        // A fresh skeleton has no bones and no children, so zero counts after the refusal show
        // that no partly read bone and no debug drawing was left behind.
        Skeleton skeleton;
        testing::internal::CaptureStderr();
        // The name is a label for the log and the search below looks for it; the bytes come from
        // memory and no such file is written.
        const bool loaded = skeleton.loadSkeletonFromBytes(bytes, "broken.skel");
        const std::string log = testing::internal::GetCapturedStderr();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns an int.
        EXPECT_FALSE(loaded);
        EXPECT_EQ(skeleton.getNumBones(), 0u);
        EXPECT_EQ(skeleton.getNumChildren(), 0u) << "a refused file leaves the skeleton unchanged";
        return KorvTest::occurrences(log, "Skeleton file broken.skel");
    }

    KorvTest::TempDir folder;
};

TEST_F(Skeletons, BonesFormTheFileHierarchyAlsoAsEntities)
{
    auto skeleton = load(KorvTest::skeletonFile(leg()));
    // ASSERT stops the test here, since the lines below dereference all three bones.
    ASSERT_EQ(skeleton->getNumBones(), 3u);
    Bone* shin = skeleton->getBone(0);
    Bone* thigh = skeleton->getBone(1);
    Bone* hip = skeleton->getBone(2);
    EXPECT_EQ(shin->getName(), String("shin"));
    EXPECT_EQ(shin->parentBoneId, 1);
    EXPECT_EQ(hip->parentBoneId, -1) << "a flag other than 1 makes a root bone";
    EXPECT_EQ(shin->getParentBone(), thigh);
    EXPECT_EQ(thigh->getParentBone(), hip);
    EXPECT_EQ(hip->getParentBone(), nullptr);
    EXPECT_EQ(hip->getChildBone(0), thigh);
    EXPECT_EQ(hip->getChildBone(7), thigh) << "past the end gives the last child";
    // Clamping to the last child needs a child to clamp to: a bone without children gives null
    // whatever the index.
    EXPECT_EQ(shin->getChildBone(0), nullptr);
    EXPECT_EQ(shin->getParentEntity(), thigh);
    EXPECT_EQ(thigh->getParentEntity(), hip);
    EXPECT_FALSE(shin->depthTest);
    // Unlike getChildBone, getBone does not clamp: an index on either side of 0 to 2 gives null.
    EXPECT_EQ(skeleton->getBone(3), nullptr);
    EXPECT_EQ(skeleton->getBone(-1), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("thigh"), thigh);
    EXPECT_EQ(skeleton->getBoneByName("knee"), nullptr);

    // The debug drawing: the root bone and one line per child bone under a hidden entity.
    ASSERT_EQ(skeleton->getNumChildren(), 1u);
    Entity* drawing = skeleton->getChildAtIndex(0);
    EXPECT_FALSE(drawing->visible);
    // One root bone plus two lines, for the thigh and the shin, make three. The thigh and the shin
    // are not counted themselves, as they hang under their parent bones.
    EXPECT_EQ(drawing->getNumChildren(), 3u);
    // The two hierarchies part at the root: the hip has no parent bone, yet as an entity it
    // belongs to the drawing, so hiding or showing the drawing takes in the whole leg.
    EXPECT_EQ(hip->getParentEntity(), drawing);
    skeleton->bonesVisible(true);
    EXPECT_TRUE(drawing->visible);
}

TEST_F(Skeletons, BoneMatricesComeFromTheBindAndRestPoses)
{
    auto skeleton = load(KorvTest::skeletonFile(leg()));
    Bone* thigh = skeleton->getBone(1);
    Bone* hip = skeleton->getBone(2);

    // The bind pose is the entity transform: scale x rotation x position.
    Matrix4 hipBase;
    // Vectors are rows here, so the leftmost matrix acts first. With the position multiplied last
    // the hip stays at (1, 3, 0); placed before the scale it would be doubled and turned as well.
    hipBase.setScale(Vector3(2, 2, 2));
    Matrix4 hipPosition;
    hipPosition.setPosition(1, 3, 0);
    hipBase = hipBase * aboutAxis(0, 1, 0, 90).createMatrix() * hipPosition;
    EXPECT_TRUE(KorvTest::matrixNear(hip->getBaseMatrix(), hipBase, 1e-6));
    EXPECT_TRUE(KorvTest::matrixNear(hip->getBoneMatrix(), hipBase, 1e-6)) << "the bone matrix starts at the bind pose";
    EXPECT_TRUE(KorvTest::matrixNear(hip->getTransformMatrix(), hipBase, 1e-6));

    // The rest pose has no scale: rotation with the position in the translation row.
    Matrix4 thighRest = aboutAxis(1, 0, 0, 30).createMatrix();
    // Writing the translation row of a pure rotation gives the same matrix as rotation x position,
    // because the rotation leaves that row at zero.
    thighRest.setPosition(0, -2, 0);
    EXPECT_TRUE(KorvTest::matrixNear(thigh->getRestMatrix(), thighRest, 1e-6));
    // A full matrix is the bone's own matrix times those of its parents up to the root. The hip is
    // a root, so two factors are enough for the thigh.
    EXPECT_TRUE(KorvTest::matrixNear(thigh->getFullRestMatrix(), thigh->getRestMatrix() * hip->getRestMatrix(), 1e-12));
    EXPECT_TRUE(KorvTest::matrixNear(thigh->getParentRestMatrix(), hip->getRestMatrix(), 1e-9));
    // A root bone has no parent to ask and answers with the identity.
    EXPECT_TRUE(KorvTest::matrixNear(hip->getParentRestMatrix(), Matrix4(), 0));
    EXPECT_TRUE(KorvTest::matrixNear(thigh->getFullBaseMatrix(), thigh->getBaseMatrix() * hip->getBaseMatrix(), 1e-12));

    Matrix4 bent = aboutAxis(0, 0, 1, 45).createMatrix();
    // This replaces the thigh's own pose and nothing else. The shin still moves, since
    // getBoneMatrix multiplies in the parents' matrices, while the boneMatrix field holds the
    // bone's own share.
    thigh->setBoneMatrix(bent);
    Bone* shin = skeleton->getBone(0);
    EXPECT_TRUE(KorvTest::matrixNear(shin->getFinalMatrix(), shin->getBoneMatrix(), 0));
    EXPECT_TRUE(KorvTest::matrixNear(shin->getFinalMatrix(), shin->boneMatrix * bent * hip->getBoneMatrix(), 1e-12));
}

TEST_F(Skeletons, RestScaleChangesNothing)
{
    std::vector<BoneSpec> bones = leg();
    auto plain = load(KorvTest::skeletonFile(bones));
    // The scales change after the first file was loaded, so the two skeletons differ in this one
    // field.
    for (BoneSpec& bone : bones)
        bone.restScale = Vector3(5, 6, 7);
    auto scaled = load(KorvTest::skeletonFile(bones));
    for (int id = 0; id < 3; ++id) {
        // Tolerance 0 fits because both sides come from the same numbers through the same steps;
        // any influence of the scale would show.
        EXPECT_TRUE(KorvTest::matrixNear(plain->getBone(id)->getRestMatrix(), scaled->getBone(id)->getRestMatrix(), 0));
        EXPECT_TRUE(KorvTest::matrixNear(plain->getBone(id)->getBaseMatrix(), scaled->getBone(id)->getBaseMatrix(), 0));
    }
}

TEST_F(Skeletons, NamesEndAtAZeroByteAndDuplicatesFindTheFirst)
{
    BoneSpec unnamed{""};
    // The explicit length of 8 carries the zero byte and "tail" into the string; built from the
    // literal alone it would end after "arm".
    BoneSpec cut{std::string("arm\0tail", 8)};
    cut.position = Vector3(4, 5, 6);
    BoneSpec first{"arm", 1};
    auto skeleton = load(KorvTest::skeletonFile({unnamed, cut, first}));
    ASSERT_EQ(skeleton->getNumBones(), 3u);
    EXPECT_EQ(skeleton->getBone(0)->getName(), String(""));
    EXPECT_EQ(skeleton->getBone(1)->getName(), String("arm"));
    EXPECT_TRUE(KorvTest::vectorNear(skeleton->getBone(1)->getPosition(), Vector3(4, 5, 6), 1e-6))
        << "the bytes after the zero are still consumed";
    // Once bone 1 is cut to "arm", two bones share the name and the lower index wins. Bone 2 still
    // finds its parent, because that link goes by index and not by name.
    EXPECT_EQ(skeleton->getBoneByName("arm"), skeleton->getBone(1));
    EXPECT_EQ(skeleton->getBone(2)->getParentBone(), skeleton->getBone(1));
}

TEST_F(Skeletons, EmptyOrMissingFiles)
{
    // A file that states zero bones is valid and still gets its hidden drawing, whereas a file
    // that cannot be opened adds no child at all.
    auto empty = load(KorvTest::skeletonFile({}));
    EXPECT_EQ(empty->getNumBones(), 0u);
    ASSERT_EQ(empty->getNumChildren(), 1u);
    EXPECT_FALSE(empty->getChildAtIndex(0)->visible);
    EXPECT_EQ(empty->getChildAtIndex(0)->getNumChildren(), 0u);

    testing::internal::CaptureStderr();
    Skeleton missing(String(folder.file("absent.skel")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an unopened file is not reported";
    EXPECT_EQ(missing.getNumBones(), 0u);
    EXPECT_EQ(missing.getNumChildren(), 0u);
    // With no drawing to show, the call has to do nothing; it must not create one either.
    missing.bonesVisible(true);
    EXPECT_EQ(missing.getNumChildren(), 0u);
}

TEST_F(Skeletons, SecondFileIsRefused)
{
    auto skeleton = load(KorvTest::skeletonFile(leg()));
    testing::internal::CaptureStderr();
    // The same bytes loaded a moment ago, so the refusal comes from the skeleton already having
    // bones. The count stays 3, neither 0 nor 6.
    EXPECT_FALSE(skeleton->loadSkeletonFromBytes(KorvTest::skeletonFile(leg()), "again.skel"));
    EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "again.skel"), 1);
    EXPECT_EQ(skeleton->getNumBones(), 3u);
}

TEST_F(Skeletons, CorruptFilesAreRefusedWithOneLogLine)
{
    const Bytes valid = KorvTest::skeletonFile(leg());
    BoneSpec longName{std::string(1024, 'n')};
    BoneSpec longestName{std::string(1023, 'n')};
    BoneSpec self{"self", 0};
    // Each index is within the file, yet neither bone leads to a root: a walk up the parents from
    // a to b and back would not end.
    BoneSpec a{"a", 1}, b{"b", 0};
    BoneSpec orphan{"orphan", 5};
    // The first four bytes of a file hold the bone count, so substr(4) keeps the bones and lets a
    // case put another count in front. In the last case the name length 1000 is below the limit of
    // 1023; it is refused because just three bytes follow.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"name of 1024 bytes", KorvTest::skeletonFile({longName})},
        {"parent index past the bones", KorvTest::skeletonFile({BoneSpec{"root"}, orphan})},
        {"bone its own parent", KorvTest::skeletonFile({self})},
        {"two bones each the other's parent", KorvTest::skeletonFile({a, b})},
        {"count beyond the bytes", KorvTest::u32(1000000) + valid.substr(4)},
        {"count of 2^32 - 1", KorvTest::u32(0xFFFFFFFF) + valid.substr(4)},
        {"truncated in the last bone", valid.substr(0, valid.size() - 1)},
        {"name length beyond the bytes", KorvTest::u32(1) + KorvTest::u32(1000) + "abc"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(refusalLines(bytes), 1);
    }
    // The accepted side of the limit: 1023 bytes load in full, one more is refused above.
    Skeleton longest;
    EXPECT_TRUE(longest.loadSkeletonFromBytes(KorvTest::skeletonFile({longestName}), "longest.skel"));
    EXPECT_EQ(longest.getBone(0)->getName().size(), 1023u);
}

TEST_F(Skeletons, TruncatedAndMutatedFilesNeitherCrashNorHalfLoad)
{
    // Damaged bytes may still form a valid file, so both outcomes are allowed, but each has to be
    // complete. Lowering the count alone to 2, for instance, leaves the thigh's parent 2 past the
    // bones, and the file is refused.
    KorvTest::forEachCorruption(KorvTest::skeletonFile(leg()), 400, [](const Bytes& bytes) {
        Skeleton skeleton;
        testing::internal::CaptureStderr();
        const bool loaded = skeleton.loadSkeletonFromBytes(bytes, "fuzzed.skel");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(skeleton.getNumBones(), loaded ? 3u : 0u);
        // Walking up the parents of each bone would hang or crash if an accepted file held a cycle
        // or a bad link; the matrices themselves are not compared.
        for (unsigned int id = 0; id < skeleton.getNumBones(); ++id)
            skeleton.getBone(static_cast<int>(id))->getFullRestMatrix();
    });
}

TEST_F(Skeletons, LabelsHangUnderTheBonesAndTheSkeleton)
{
    // The font has to be registered under this name before the labels ask for it, and the path
    // must exist on the machine that runs the test.
    CoreServices::getInstance()->getFontManager()->registerFont(
        "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto skeleton = load(KorvTest::skeletonFile(leg()));
    skeleton->enableBoneLabels("sans", 12.9, 0.01, Color(1.0, 0.0, 0.0, 1.0));
    Bone* shin = skeleton->getBone(0);
    // The shin has no child bones, so its label is its one child; under the thigh the shin would
    // be in the list too.
    ASSERT_EQ(shin->getNumChildren(), 1u);
    auto* label = dynamic_cast<SceneLabel*>(shin->getChildAtIndex(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabel()->getText(), String("shin"));
    // The size 12.9 is cut to 12, not rounded to 13.
    EXPECT_EQ(label->getLabel()->getSize(), 12);
    EXPECT_TRUE(label->billboardMode);
    EXPECT_FALSE(label->depthTest);
    EXPECT_EQ(label->color.g, 0);

    // The debug drawing, added on loading, keeps index 0 and the title follows it at index 1.
    ASSERT_EQ(skeleton->getNumChildren(), 2u);
    auto* title = dynamic_cast<SceneLabel*>(skeleton->getChildAtIndex(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getLabel()->getText(), String("Skeleton"));
    EXPECT_FALSE(title->depthWrite);
    EXPECT_TRUE(title->depthTest);
}

} // namespace
