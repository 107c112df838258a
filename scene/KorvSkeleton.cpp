/*
 * Turns a skeleton file into linked bones and plays animations on them. Loading first parses the
 * whole file into plain records and checks them, so a fault is found before the skeleton changes.
 * Only then are the bones made, in file order, and linked in a second pass. For playback, play()
 * keeps one animation current, and Update() advances that one.
 */
#include "KorvSkeleton.h"

#include "KorvBone.h"
#include "KorvByteReader.h"
#include "KorvLogger.h"
#include "KorvQuaternion.h"
#include "KorvRandom.h"
#include "KorvSceneLabel.h"
#include "KorvSceneLine.h"
#include "KorvSkeletonAnimation.h"
#include "OSBasics.h"

namespace Korvid {

namespace {

// Name length, parent flag and the six vectors and quaternions: the least a bone takes.
constexpr size_t SMALLEST_BONE_RECORD = 4 + 4 + 12 + 12 + 16 + 12 + 12 + 16;
// The only flag value followed by a parent id. With any other value the bone is a root and no id
// is read, which is why the smallest record, 88 bytes, leaves the id out.
constexpr uint32_t PARENT_FOLLOWS = 1;

// One bone as read from the file; a parent of -1 marks a root.
struct BoneRecord {
    std::string name;
    int parent = -1;
    double position[3], scale[3], rotation[4];
    double restPosition[3], restScale[3], restRotation[4];
};

bool readValues(ByteReader& in, double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!in.f32(values[i]))
            return false;
    return true;
}

// One bone record, or a text saying what is wrong with it.
const char* readBoneRecord(ByteReader& in, uint32_t boneCount, BoneRecord& record)
{
    uint32_t nameLength = 0;
    if (!in.u32(nameLength))
        return "ends early";
    // Tested before the name is read, so a corrupt length never reaches the read.
    if (nameLength >= Skeleton::MAX_NAME_LENGTH)
        return "holds a bone name of 1024 bytes or more";
    if (!in.raw(record.name, nameLength))
        return "ends early";
    // Cuts the name at its first zero byte, so a padded name compares equal to the plain one: the
    // five bytes of "hip" and two zeros become "hip".
    record.name = record.name.c_str();
    uint32_t parentFlag = 0;
    if (!in.u32(parentFlag))
        return "ends early";
    if (parentFlag == PARENT_FOLLOWS) {
        uint32_t parent = 0;
        if (!in.u32(parent))
            return "ends early";
        // Compared with the total count, not with the bones read so far, because a parent may come
        // later in the file.
        if (parent >= boneCount)
            return "names a parent bone it does not hold";
        record.parent = static_cast<int>(parent);
    }
    if (!readValues(in, record.position, 3) || !readValues(in, record.scale, 3) || !readValues(in, record.rotation, 4)
        || !readValues(in, record.restPosition, 3) || !readValues(in, record.restScale, 3)
        || !readValues(in, record.restRotation, 4))
        return "ends early";
    return nullptr;
}

// Whether following the parents from some bone comes back to a bone already passed.
bool hasParentCycle(const std::vector<BoneRecord>& records)
{
    for (size_t start = 0; start < records.size(); ++start) {
        int bone = records[start].parent;
        for (size_t steps = 0; bone >= 0; ++steps) {
            // A path without a repeat has fewer parent steps than there are records, so reaching
            // that number proves a cycle. With two bones naming each other, the walk from bone 0
            // goes 1, 0, 1 and stops at step 2.
            if (steps >= records.size())
                return true;
            bone = records[static_cast<size_t>(bone)].parent;
        }
    }
    return false;
}

const char* readBoneRecords(ByteReader& in, std::vector<BoneRecord>& records)
{
    uint32_t boneCount = 0;
    if (!in.u32(boneCount))
        return "ends early";
    // Bounds the resize below by what the file can really hold: 200 bytes left allow 2 bones of at
    // least 88 bytes. Dividing avoids the overflow that multiplying a corrupt count could cause.
    if (boneCount > in.remaining() / SMALLEST_BONE_RECORD)
        return "counts more bones than it holds";
    records.resize(boneCount);
    for (BoneRecord& record : records) {
        if (const char* fault = readBoneRecord(in, boneCount, record))
            return fault;
    }
    // Needs the full set of records, since parents may point forward. Without this check
    // linkBones() could tie bones into a loop.
    return hasParentCycle(records) ? "makes a bone its own ancestor" : nullptr;
}

std::unique_ptr<Bone> makeBone(const BoneRecord& record)
{
    auto bone = std::make_unique<Bone>(String(record.name));
    bone->parentBoneId = record.parent;
    bone->setPosition(record.position[0], record.position[1], record.position[2]);
    bone->setRotationQuat(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]);
    bone->setScale(record.scale[0], record.scale[1], record.scale[2]);
    // Must come before the two copies below, which take the matrix built from the position,
    // rotation and scale just set.
    bone->rebuildTransformMatrix();
    bone->setBaseMatrix(bone->getTransformMatrix());
    bone->setBoneMatrix(bone->getTransformMatrix());
    Quaternion rest(record.restRotation[0], record.restRotation[1], record.restRotation[2], record.restRotation[3]);
    // The rest matrix is built apart from the bone's own transform, from the rest rotation with
    // the rest position put in.
    Matrix4 restMatrix = rest.createMatrix();
    restMatrix.setPosition(record.restPosition[0], record.restPosition[1], record.restPosition[2]);
    bone->setRestMatrix(restMatrix);
    return bone;
}

double randomShare()
{
    // The remainder keeps the share below 1: a draw equal to KORV_RAND_MAX gives 0.
    return static_cast<double>(randomInt() % KORV_RAND_MAX) / KORV_RAND_MAX;
}

} // namespace

// Defined here because the header only declares SkeletonAnimation, and the owning pointers need
// the full type.
Skeleton::Skeleton() = default;

Skeleton::Skeleton(const String& fileName)
{
    loadSkeleton(fileName);
}

Skeleton::~Skeleton()
{
    // Announced while the bones and animations still exist; the members are destroyed after this
    // body.
    announceEnd();
}

bool Skeleton::loadSkeleton(const String& fileName)
{
    std::string bytes;
    if (!ByteReader::readWholeFile(fileName, bytes))
        return false;
    return loadSkeletonFromBytes(bytes, fileName);
}

bool Skeleton::loadSkeletonFromBytes(const std::string& bytes, const String& source)
{
    // The flag is set only once a file has parsed, so a failed load can be followed by another
    // try.
    if (fileLoaded) {
        Logger::log("Skeleton already loaded, not loading %s\n", source.c_str());
        return false;
    }
    ByteReader in(bytes);
    std::vector<BoneRecord> records;
    if (const char* fault = readBoneRecords(in, records)) {
        Logger::log("Skeleton file %s %s\n", source.c_str(), fault);
        return false;
    }
    fileLoaded = true;
    bonesEntity.reset(new SceneEntity());
    bonesEntity->visible = false;
    addChild(bonesEntity.get());
    // A bone's index here is its id in the file, which parent ids and animation tracks rely on.
    // All bones are made before linking because a parent may have a higher id than its child.
    for (const BoneRecord& record : records)
        bones.emplace_back(makeBone(record).release());
    linkBones();
    return true;
}

// Puts root bones under bonesEntity and the others under their parent, with a line to it. Parents
// -1, 0, 0 give one root with two children and two lines. Runs once, straight after the bones are
// made.
void Skeleton::linkBones()
{
    for (auto& bone : bones) {
        if (bone->parentBoneId < 0) {
            bonesEntity->addChild(bone.get());
            continue;
        }
        // Indexed without a check: the parser has already refused ids outside the bones.
        Bone* parent = bones[static_cast<size_t>(bone->parentBoneId)].get();
        parent->addChildBone(bone.get());
        bone->setParentBone(parent);
        parent->addEntity(bone.get());
        auto* line = new SceneLine(bone.get(), parent);
        boneLines.emplace_back(line);
        line->depthTest = false;
        line->setColor(randomShare(), randomShare(), randomShare(), 1.0);
        // The line hangs under bonesEntity, not under the bone, so bonesVisible() governs it too.
        bonesEntity->addEntity(line);
    }
}

Bone* Skeleton::getBone(int index) const
{
    // The negative test comes first, since the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= bones.size())
        return nullptr;
    return bones[static_cast<size_t>(index)].get();
}

Bone* Skeleton::getBoneByName(const String& name) const
{
    for (const auto& bone : bones)
        if (bone && bone->getName() == name)
            return bone.get();
    return nullptr;
}

void Skeleton::bonesVisible(bool visible)
{
    if (bonesEntity)
        bonesEntity->visible = visible;
}

void Skeleton::enableBoneLabels(const String& fontName, double size, double scale, Color labelColor)
{
    for (auto& bone : bones)
        if (bone)
            bone->enableBoneLabel(fontName, size, scale, labelColor);
    // A repeated call replaces the label, so the old one leaves the children before reset()
    // deletes it.
    if (skeletonLabel)
        removeChild(skeletonLabel.get());
    skeletonLabel.reset(new SceneLabel(fontName, "Skeleton", SceneLabel::fontSize(size), scale, 0, false));
    skeletonLabel->setColor(labelColor);
    skeletonLabel->billboardMode = true;
    skeletonLabel->depthWrite = false;
    addEntity(skeletonLabel.get());
}

SkeletonAnimation* Skeleton::getAnimation(const String& name) const
{
    for (const auto& animation : animations)
        if (animation->getName() == name)
            return animation.get();
    return nullptr;
}

// Expects an animation of this skeleton, never null; both callers make sure of that. Asking for
// the current animation with `once` set does not return early: it is stopped and played again.
void Skeleton::play(SkeletonAnimation* animation, bool once)
{
    if (animation == currentAnimation && !once)
        return;
    if (currentAnimation)
        currentAnimation->Stop();
    currentAnimation = animation;
    currentAnimation->Play(once);
}

void Skeleton::playAnimation(const String& name, bool once)
{
    if (SkeletonAnimation* animation = getAnimation(name))
        play(animation, once);
}

void Skeleton::playAnimationByIndex(int index, bool once)
{
    if (index >= 0 && static_cast<size_t>(index) < animations.size())
        play(animations[static_cast<size_t>(index)].get(), once);
}

void Skeleton::Update()
{
    if (currentAnimation)
        currentAnimation->Update();
}

} // namespace Korvid
