#pragma once

#include "KorvScreenShape.h"
#include "KorvSpriteAnimation.h"

#include <memory>
#include <vector>

namespace Korvid {

class ObjectEntry;

// A rectangle that shows one cell of a sprite sheet at a time and plays named
// animations of cells on its per-frame Update, by the core's clock. The end of a
// play-once animation is reported with EVENT_COMPLETE, on every update past its end
// until another animation is played or the sprite is paused.
class ScreenSprite : public ScreenShape {
public:
    // Reads a sprite file; a file that cannot be read leaves a 1 x 1 rectangle.
    explicit ScreenSprite(const String& fileName);
    ScreenSprite(const String& imageFileName, double spriteWidth, double spriteHeight);
    ~ScreenSprite() override;

    // Replaces the animations with those of an object-tree XML sprite file. False, with
    // a log line, when the file cannot be read or an animation names a cell off the
    // sheet (that animation is left out).
    bool loadFromFile(const String& fileName);
    SpriteAnimation* addAnimation(const String& name, const String& frames, double speed);
    // startFrame -1 picks a random frame; one outside the frames starts at 0. Playing
    // the current looping animation again changes nothing.
    void playAnimation(const String& name, int startFrame, bool once);
    void Pause(bool paused) { this->paused = paused; }
    void showFrame(unsigned int frame);
    // Shows the current frame's cell.
    void updateSprite();
    void Update() override;

    unsigned int getNumAnimations() const { return static_cast<unsigned int>(animations.size()); }
    SpriteAnimation* getAnimationAtIndex(unsigned int index) const;
    SpriteAnimation* getCurrentAnimation() const { return currentAnimation; }
    int getCurrentFrame() const { return currentFrame; }
    Vector2 getSpriteSize() const { return Vector2(spriteWidth, spriteHeight); }
    // The cell size in pixels; the entity's size stays.
    void setSpriteSize(double width, double height);
    void recalculateSpriteDimensions();
    const String& getFileName() const { return fileName; }

private:
    // Columns, rows and cell size of the sheet for an animation; zero without whole cells.
    void fitAnimationToSheet(SpriteAnimation* animation) const;
    void readSheet(const ObjectEntry& image);
    bool readAnimations(const ObjectEntry& list);

    String fileName;
    bool paused = false;
    double spriteWidth = 0;
    double spriteHeight = 0;
    bool playingOnce = false;
    double lastTick = 0;
    double spriteUVWidth = 0;
    double spriteUVHeight = 0;
    int currentFrame = 0;
    SpriteAnimation* currentAnimation = nullptr;
    std::vector<std::unique_ptr<SpriteAnimation>> animations;
    // Animations of an earlier file, kept while the sprite lives: the current animation
    // and pointers scripts hold stay valid across a reload.
    std::vector<std::unique_ptr<SpriteAnimation>> replacedAnimations;
};

} // namespace Korvid
