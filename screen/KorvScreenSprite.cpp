/*
 * Cuts a texture into equal cells and shows one at a time by rewriting the texture coordinates of
 * the rectangle's quad. Reading a file or changing the cell size leads to
 * recalculateSpriteDimensions, which derives a cell's share of the texture and refits the
 * animations in the list. playAnimation only selects an animation and a frame; the quad changes in
 * updateSprite, reached from Update or showFrame. Frame offsets depend on the texture and the cell
 * size, so both have to be known first.
 */
#include "KorvScreenSprite.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvObject.h"
#include "KorvRandom.h"
#include "KorvTexture.h"

#include <cstdio>

namespace Korvid {

namespace {

// An entry's value as text: attributes and element text keep their text form.
String entryText(const ObjectEntry& entry)
{
    return entry.stringVal;
}

// Whole cells of `cell` pixels that fit in `extent` pixels; 0 when none or no size.
int wholeCells(int extent, double cell)
{
    // A cell larger than the sheet gives 0, and a remainder is ignored: 100 pixels hold 3 cells of
    // 32.
    if (!(cell > 0) || extent <= 0 || cell > extent)
        return 0;
    return static_cast<int>(extent / cell);
}

} // namespace

ScreenSprite::ScreenSprite(const String& fileName)
    : ScreenShape(SHAPE_RECT, 1, 1, 0, 0)
{
    loadFromFile(fileName);
}

ScreenSprite::ScreenSprite(const String& imageFileName, double spriteWidth, double spriteHeight)
    : ScreenShape(SHAPE_RECT, spriteWidth, spriteHeight, 0, 0)
    , spriteWidth(spriteWidth)
    , spriteHeight(spriteHeight)
{
    loadTexture(imageFileName);
    recalculateSpriteDimensions();
}

ScreenSprite::~ScreenSprite()
{
    // Called here because the sprite's own members are still alive; they are gone by the time a
    // base destructor runs.
    announceEnd();
}

void ScreenSprite::fitAnimationToSheet(SpriteAnimation* animation) const
{
    int columns = texture ? wholeCells(texture->getWidth(), spriteWidth) : 0;
    int rows = texture ? wholeCells(texture->getHeight(), spriteHeight) : 0;
    animation->numFramesX = columns;
    animation->numFramesY = rows;
    animation->spriteUVWidth = spriteUVWidth;
    animation->spriteUVHeight = spriteUVHeight;
}

void ScreenSprite::recalculateSpriteDimensions()
{
    if (!texture)
        return;
    // A texture 256 pixels wide with cells of 32 gives 0.125. Both values come before the loop
    // because fitAnimationToSheet copies them and the offsets are computed from the copies.
    spriteUVWidth = 1.0 / (texture->getWidth() / spriteWidth);
    spriteUVHeight = 1.0 / (texture->getHeight() / spriteHeight);
    for (auto& animation : animations) {
        fitAnimationToSheet(animation.get());
        animation->setOffsetsFromFrameString(animation->frames);
    }
}

void ScreenSprite::setSpriteSize(double width, double height)
{
    spriteWidth = width;
    spriteHeight = height;
    recalculateSpriteDimensions();
}

SpriteAnimation* ScreenSprite::addAnimation(const String& name, const String& frames, double speed)
{
    auto animation = std::make_unique<SpriteAnimation>();
    fitAnimationToSheet(animation.get());
    animation->setOffsetsFromFrameString(frames);
    animation->speed = speed;
    animation->name = name;
    animations.push_back(std::move(animation));
    return animations.back().get();
}

SpriteAnimation* ScreenSprite::getAnimationAtIndex(unsigned int index) const
{
    return index < animations.size() ? animations[index].get() : nullptr;
}

void ScreenSprite::readSheet(const ObjectEntry& image)
{
    // The texture comes first, as recalculateSpriteDimensions measures the cells against it.
    if (ObjectEntry* imageFile = image["fileName"])
        loadTexture(entryText(*imageFile));
    ObjectEntry* frameWidth = image["frameWidth"];
    ObjectEntry* frameHeight = image["frameHeight"];
    if (!frameWidth || !frameHeight)
        return;
    setShapeSize(frameWidth->NumberVal, frameHeight->NumberVal);
    spriteWidth = frameWidth->NumberVal;
    spriteHeight = frameHeight->NumberVal;
    recalculateSpriteDimensions();
}

bool ScreenSprite::readAnimations(const ObjectEntry& list)
{
    bool allOnSheet = true;
    for (const ObjectEntry* entry : list.children) {
        ObjectEntry* name = (*entry)["name"];
        ObjectEntry* frames = (*entry)["frames"];
        ObjectEntry* speed = (*entry)["speed"];
        // An incomplete entry is skipped without changing the result; only a cell off the sheet
        // makes it false.
        if (!name || !frames || !speed) {
            std::printf("Error parsing animation node\n");
            continue;
        }
        SpriteAnimation* animation = addAnimation(entryText(*name), entryText(*frames), speed->NumberVal);
        // Without a texture the grid is 0 x 0 and any cell would count as off the sheet, so the
        // check is left out.
        int offSheet = texture ? animation->firstFrameOffSheet() : -1;
        if (offSheet < 0)
            continue;
        Logger::log("Sprite file %s: animation %s names cell %ld, which is not on its %d x %d sheet\n",
            fileName.c_str(), animation->name.c_str(), animation->frameCells[offSheet], animation->numFramesX,
            animation->numFramesY);
        // Removes the animation that addAnimation has just appended. This destroys it, so the log
        // line has to come before.
        animations.pop_back();
        allOnSheet = false;
    }
    return allOnSheet;
}

bool ScreenSprite::loadFromFile(const String& path)
{
    // Moved out before the read, so a file that fails leaves an empty list while currentAnimation
    // still points to a live object.
    for (auto& animation : animations)
        replacedAnimations.push_back(std::move(animation));
    animations.clear();
    Object file;
    bool read = file.loadFromXML(path);
    // Clears the tree on every way out, the early return included. Declared after the file object,
    // it is destroyed before it.
    struct RootCleanup {
        ObjectEntry& root;
        ~RootCleanup() { root.Clear(); }
    } cleanup{file.root};
    if (!read)
        return false;
    // Set before readAnimations, whose log line names the file.
    fileName = path;
    if (ObjectEntry* image = file.root["image"])
        readSheet(*image);
    bool valid = true;
    if (ObjectEntry* list = file.root["animations"])
        valid = readAnimations(*list);
    recalculateSpriteDimensions();
    return valid;
}

void ScreenSprite::playAnimation(const String& name, int startFrame, bool once)
{
    // Playing resumes even when no animation has this name. The loop goes on after a match, so
    // among equal names the last one wins, unless the current looping animation is met first and
    // ends the call.
    paused = false;
    for (auto& animation : animations) {
        if (animation->name != name)
            continue;
        if (animation.get() == currentAnimation && !playingOnce)
            return;
        currentAnimation = animation.get();
        int count = currentAnimation->numFrames;
        // The count check keeps the remainder from dividing by zero when the animation has no
        // frames.
        if (startFrame == -1)
            currentFrame = count > 0 ? randomInt() % count : 0;
        else if (startFrame >= 0 && startFrame < count)
            currentFrame = startFrame;
        else
            currentFrame = 0;
        playingOnce = once;
        lastTick = 0;
    }
}

void ScreenSprite::showFrame(unsigned int frame)
{
    if (!currentAnimation || frame >= static_cast<unsigned int>(currentAnimation->numFrames))
        return;
    currentFrame = static_cast<int>(frame);
    updateSprite();
}

void ScreenSprite::updateSprite()
{
    Polygon* quad = rectangleQuad();
    // Once a play-once animation has ended, currentFrame is at or past numFrames, so the last cell
    // stays on the quad.
    if (!currentAnimation || currentFrame < 0 || currentFrame >= currentAnimation->numFrames || !quad)
        return;
    const Vector2& offset = currentAnimation->framesOffsets[currentFrame];
    double u = offset.x;
    double t = offset.y;
    // The offset counts down from the sheet's top, where v is 1, hence 1 - t. Cell 9 of an 8 x 4
    // sheet has u = 0.125 and t = 0.25, so its corners run from v = 0.75 to 0.5.
    quad->getVertex(0)->setTexCoord(u, 1 - t);
    quad->getVertex(1)->setTexCoord(u + spriteUVWidth, 1 - t);
    quad->getVertex(2)->setTexCoord(u + spriteUVWidth, 1 - t - spriteUVHeight);
    quad->getVertex(3)->setTexCoord(u, 1 - t - spriteUVHeight);
    mesh->dirtyArray(RENDER_ARRAY_TEXCOORDS);
}

void ScreenSprite::Update()
{
    if (!currentAnimation)
        return;
    double now = CoreServices::getInstance()->getCore()->getTicksFloat();
    if (paused)
        return;
    if (!(now - lastTick > currentAnimation->speed))
        return;
    ++currentFrame;
    if (currentFrame >= currentAnimation->numFrames) {
        // lastTick is left alone here, so the time test passes again on the next update and the
        // event repeats.
        if (playingOnce) {
            dispatchEvent(new Event(), EVENT_COMPLETE);
            return;
        }
        currentFrame = 0;
    }
    updateSprite();
    // Set to the clock instead of advanced by speed, so a late update does not catch up: 0.25 s at
    // a speed of 0.1 moves one frame.
    lastTick = now;
}

} // namespace Korvid
