#pragma once

#include "KorvColor.h"
#include "KorvSceneEntity.h"
#include "KorvString.h"
#include "KorvWatchedOwned.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvid {

class Bone;
class SceneLabel;
class SceneLine;
class SkeletonAnimation;

// A hierarchy of bones read from a skeleton file, with named animations that drive the
// bones' matrices, and a debug drawing (bone boxes and bone-to-parent lines, hidden at
// first). The skeleton owns its bones, lines, labels and animations. Bones, lines and labels
// are entities in its subtree, which deleting an entity there may take along: a bone gone
// so reads null.
class Skeleton : public SceneEntity {
public:
    // Name lengths of the skeleton file stay below this.
    static constexpr uint32_t MAX_NAME_LENGTH = 1024;

    Skeleton();
    explicit Skeleton(const String& fileName);
    ~Skeleton() override;

    // Reads a skeleton file. A file that cannot be opened changes nothing silently; a
    // corrupt one (lengths, counts or parent ids out of range, parent cycles, truncation)
    // changes nothing and is logged. A skeleton loads one file only.
    bool loadSkeleton(const String& fileName);
    // The same from the file's bytes; `source` names the file in log lines.
    bool loadSkeletonFromBytes(const std::string& bytes, const String& source);

    unsigned int getNumBones() const { return static_cast<unsigned int>(bones.size()); }
    // Null for an index outside the bones, and for a bone deleted since.
    Bone* getBone(int index) const;
    // The first bone of that name, in id order; null when none.
    Bone* getBoneByName(const String& name) const;
    // Shows or hides the whole debug drawing; nothing before a file is loaded.
    void bonesVisible(bool visible);
    // Labels every bone with its name, and the skeleton itself with "Skeleton".
    void enableBoneLabels(const String& fontName, double size, double scale, Color labelColor);

    // Reads an animation file into a new animation of that name; a file that cannot be
    // opened adds nothing silently, a corrupt one adds nothing and is logged.
    bool addAnimation(const String& name, const String& fileName);
    bool addAnimationFromBytes(const String& name, const std::string& bytes, const String& source);
    SkeletonAnimation* getAnimation(const String& name) const;
    SkeletonAnimation* getCurrentAnimation() const { return currentAnimation; }
    unsigned int getNumAnimations() const { return static_cast<unsigned int>(animations.size()); }
    // Switches to the first animation of that name, pausing the current one; a looping
    // animation that is already current keeps running undisturbed.
    void playAnimation(const String& name, bool once);
    // The same for an index; an index outside the animations does nothing.
    void playAnimationByIndex(int index, bool once);
    // Applies the current animation's tracks to their bones.
    void Update() override;

protected:
    WatchedOwned<SceneEntity> bonesEntity;
    // One of animations, which only the skeleton deletes.
    SkeletonAnimation* currentAnimation = nullptr;
    std::vector<WatchedOwned<Bone>> bones;
    std::vector<std::unique_ptr<SkeletonAnimation>> animations;

private:
    void play(SkeletonAnimation* animation, bool once);
    void linkBones();

    std::vector<WatchedOwned<SceneLine>> boneLines;
    WatchedOwned<SceneLabel> skeletonLabel;
    bool fileLoaded = false;
};

} // namespace Korvid
