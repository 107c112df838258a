#pragma once

#include "KorvColor.h"
#include "KorvFollowed.h"
#include "KorvMatrix4.h"
#include "KorvSceneEntity.h"
#include "KorvString.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Korvid {

class Mesh;
class SceneLabel;

// One bone of a skeleton: its animated local matrix, bind pose and rest pose, each of
// which it can combine up the bone hierarchy (parent links separate from the entity
// tree), and a small box it draws over the scene for debugging. A parent or child bone
// deleted elsewhere is let go of.
class Bone : public SceneEntity {
public:
    explicit Bone(const String& boneName);
    // Deletes the box mesh and the name label.
    ~Bone() override;

    const String& getName() const { return boneName; }
    // A parent that is this bone or one of its descendants is refused with a log line: the
    // combined matrices walk up the parent links.
    void setParentBone(Bone* bone);
    Bone* getParentBone() const { return parentBone; }
    // How many parent-bone links the refusals above have followed in the process, counted in
    // test builds only; 0 in others.
    static std::size_t parentBoneLinksFollowed() { return linksFollowed; }
    // No duplicate test.
    void addChildBone(Bone* bone);
    unsigned int getNumChildBones() const { return static_cast<unsigned int>(childBones.size()); }
    // An index past the end gives the last child; null without children.
    Bone* getChildBone(unsigned int index) const;

    void setBoneMatrix(const Matrix4& matrix) { boneMatrix = matrix; }
    void setRestMatrix(const Matrix4& matrix) { restMatrix = matrix; }
    void setBaseMatrix(const Matrix4& matrix) { baseMatrix = matrix; }
    Matrix4 getRestMatrix() const { return restMatrix; }
    Matrix4 getBaseMatrix() const { return baseMatrix; }
    // Each own matrix times the parent's combined one; a root bone's own matrix.
    Matrix4 getBoneMatrix() const;
    // The same value as getBoneMatrix; skinning uses this one.
    Matrix4 getFinalMatrix() const;
    Matrix4 getFullRestMatrix() const;
    Matrix4 getFullBaseMatrix() const;
    // The parent's full rest matrix; the identity at a root bone.
    Matrix4 getParentRestMatrix() const;

    // Hangs a billboarded label with the bone's name under the bone; replaces an earlier one.
    void enableBoneLabel(const String& fontName, double size, double scale, Color labelColor);

    void Render() override;

    int parentBoneId = -1;
    Matrix4 boneMatrix;
    Matrix4 restMatrix;
    Matrix4 baseMatrix;

protected:
    std::unique_ptr<Mesh> boneMesh;
    Watched<Bone> parentBone;
    // Watched by childWatches.
    std::vector<Bone*> childBones;
    String boneName;

private:
    void forgetChildBone(Bone* child);
    // Whether the bone is this one or lies below it by parent-bone links.
    bool liesBelowThis(const Bone* bone) const;
    static void countLinkFollowed();

    static inline std::size_t linksFollowed = 0;
    // The bones whose parent link points here.
    unsigned int bonesLinkedHere = 0;

    // A child entity, so scripts reach it through the entity tree.
    WatchedOwned<SceneLabel> nameLabel;
    Followed<&Bone::forgetChildBone> childWatches{this};
};

} // namespace Korvid
