/*
 * Combines a bone's matrices with those of its ancestors, keeps the parent links free of loops and
 * draws a box and a name label for debugging. Parent link and child list are separate:
 * setParentBone doesn't add to the parent's children, and addChildBone doesn't set the child's
 * parent. bonesLinkedHere follows the parent links alone and lets liesBelowThis skip its walk when
 * no bone points here.
 */
#include "KorvBone.h"

#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvSceneLabel.h"

#include <algorithm>

namespace Korvid {

namespace {

constexpr double BONE_BOX_SIDE = 0.2;

} // namespace

void Bone::countLinkFollowed()
{
#ifdef KORV_COUNT_PARENT_LINKS
    ++linksFollowed;
#endif
}

Bone::Bone(const String& boneName)
    : boneMesh(std::make_unique<Mesh>(MESH_QUADS))
    , boneName(boneName)
{
    depthTest = false;
    boneMesh->createBox(BONE_BOX_SIDE, BONE_BOX_SIDE, BONE_BOX_SIDE);
}

Bone::~Bone()
{
    if (parentBone)
        --parentBone->bonesLinkedHere;
    announceEnd();
    childWatches.clear();
}

void Bone::addChildBone(Bone* bone)
{
    childBones.push_back(bone);
    childWatches.watch(bone);
}

void Bone::forgetChildBone(Bone* child)
{
    // Removes every copy, since addChildBone lets the same bone in twice.
    childBones.erase(std::remove(childBones.begin(), childBones.end(), child), childBones.end());
}

void Bone::setParentBone(Bone* bone)
{
    // A null bone passes this test and just cuts the link.
    if (liesBelowThis(bone)) {
        Logger::log("Bone: refused a parent bone below itself\n");
        return;
    }
    if (parentBone)
        --parentBone->bonesLinkedHere;
    parentBone = bone;
    if (bone)
        ++bone->bonesLinkedHere;
}

bool Bone::liesBelowThis(const Bone* bone) const
{
    if (bone == this)
        return true;
    // A bone no parent link points at has none below it: a chain grows at its end unwalked.
    if (bonesLinkedHere == 0)
        return false;
    // Climbs from the candidate: with A the parent of B and B of C, making C the parent of A
    // visits C, B and A and is refused. The walk ends because the links hold no loop.
    for (const Bone* above = bone; above; above = above->parentBone) {
        countLinkFollowed();
        if (above == this)
            return true;
    }
    return false;
}

Bone* Bone::getChildBone(unsigned int index) const
{
    if (childBones.empty())
        return nullptr;
    return index < childBones.size() ? childBones[index] : childBones.back();
}

Matrix4 Bone::getBoneMatrix() const
{
    // The bone's own matrix stands on the left and applies first; for a chain root, arm, hand this
    // gives hand * arm * root, worked out anew on each call.
    return parentBone ? boneMatrix * parentBone->getBoneMatrix() : boneMatrix;
}

Matrix4 Bone::getFinalMatrix() const
{
    return getBoneMatrix();
}

Matrix4 Bone::getFullRestMatrix() const
{
    return parentBone ? restMatrix * parentBone->getFullRestMatrix() : restMatrix;
}

Matrix4 Bone::getFullBaseMatrix() const
{
    return parentBone ? baseMatrix * parentBone->getFullBaseMatrix() : baseMatrix;
}

Matrix4 Bone::getParentRestMatrix() const
{
    return parentBone ? parentBone->getFullRestMatrix() : Matrix4();
}

void Bone::enableBoneLabel(const String& fontName, double size, double scale, Color labelColor)
{
    // The old label leaves the entity tree before the reset below deletes it.
    if (nameLabel)
        removeChild(nameLabel.get());
    nameLabel.reset(new SceneLabel(fontName, boneName, SceneLabel::fontSize(size), scale, 0, false));
    nameLabel->setColor(labelColor);
    nameLabel->billboardMode = true;
    nameLabel->depthTest = false;
    addEntity(nameLabel.get());
}

void Bone::Render()
{
    if (!renderer)
        return;
    CoreServices::getInstance()->getRenderer()->setTexture(nullptr);
    renderer->pushDataArrayForMesh(boneMesh.get(), RENDER_ARRAY_POSITIONS);
    renderer->pushDataArrayForMesh(boneMesh.get(), RENDER_ARRAY_TEXCOORDS);
    renderer->pushDataArrayForMesh(boneMesh.get(), RENDER_ARRAY_NORMALS);
    renderer->drawArrays(boneMesh->getMeshType());
}

} // namespace Korvid
