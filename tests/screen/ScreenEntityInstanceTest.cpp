/*
 * Builds entity files in memory, saves them in binary form and loads them through
 * ScreenEntityInstance to check which entities come out. Free helpers write the keys; the fixture
 * holds one tree that newFile() starts and save() writes out and clears, and a test then
 * constructs an instance from the saved path. A test therefore finishes one file before it starts
 * the next. The checks run from entity kinds and their keys to nesting, reloading and damaged
 * input.
 */
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvMesh.h"
#include "KorvParticle.h"
#include "KorvScreenEntityInstance.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvScreenSound.h"
#include "KorvScreenSprite.h"
#include "KorvSound.h"
#include "KorvSpriteAnimation.h"
#include "KorvTestCore.h"
#include "KorvTestObjects.h"
#include "KorvTestSound.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Korvid;
using KorvTest::addEntry;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void number(ObjectEntry* entry, const char* name, double value)
{
    addEntry(*entry, name, ENTRY_NUMBER)->setNumber(value);
}

void flag(ObjectEntry* entry, const char* name, bool value)
{
    addEntry(*entry, name, ENTRY_BOOL)->boolVal = value;
}

ObjectEntry* container(ObjectEntry* parent, const char* name)
{
    return addEntry(*parent, name, ENTRY_CONTAINER);
}

// An entity entry with every common key at a neutral value; no "type" when type is null.
ObjectEntry* entity(ObjectEntry* parent, const char* name, const char* type)
{
    ObjectEntry* entry = container(parent, name);
    if (type)
        entry->addChild("type", String(type));
    // Colours and scales are neutral at 1, positions and rotation at 0, so a test has to change
    // just the key it checks, through setNumber().
    for (const char* key : {"colorR", "colorG", "colorB", "colorA", "scaleX", "scaleY"})
        number(entry, key, 1);
    for (const char* key : {"posX", "posY", "rotation"})
        number(entry, key, 0);
    entry->addChild("blendMode", 0);
    entry->addChild("id", String(""));
    entry->addChild("tags", String(""));
    return entry;
}

// A child entity entry under the entry's "children".
ObjectEntry* childEntity(ObjectEntry* parent, const char* type)
{
    // The first child finds no container and creates it, and later ones join it. Keeping to a
    // single container matters because the loader does not read a second "children" entry.
    ObjectEntry* children = (*parent)["children"];
    if (!children)
        children = container(parent, "children");
    return entity(children, "child", type);
}

// Replaces the value of a key that entity() wrote.
void setNumber(ObjectEntry* entry, const char* name, double value)
{
    (*entry)[name]->setNumber(value);
}

// The nested entry has a "type" of its own, the shape number, apart from the entity's type string
// one level up. Tests also put this entry under image and sound entities.
void shapeEntry(ObjectEntry* entry, int type, double width, double height)
{
    ObjectEntry* shape = container(entry, "ScreenShape");
    shape->addChild("type", type);
    number(shape, "width", width);
    number(shape, "height", height);
    flag(shape, "strokeEnabled", true);
    number(shape, "strokeWidth", 3);
    for (const char* key : {"strokeColorR", "strokeColorG", "strokeColorB", "strokeColorA"})
        number(shape, key, 0.25);
}

// A curve entry of control points; each point lists the handles it has, (in, point, out).
void curveEntry(ObjectEntry* emitter, const char* name, const std::vector<std::vector<const char*>>& points)
{
    ObjectEntry* controlPoints = container(container(emitter, name), "controlPoints");
    // The value runs on across all points instead of restarting, so each handle gets its own
    // number. For {pt1, pt2, pt3} and then {pt1, pt3}, x is 0.1, 0.2, 0.3 and then 0.4, 0.5, with
    // y twice x.
    double value = 0.1;
    for (const auto& handles : points) {
        ObjectEntry* point = container(controlPoints, "point");
        for (const char* handle : handles) {
            ObjectEntry* pt = container(point, handle);
            number(pt, "x", value);
            number(pt, "y", value * 2);
            value += 0.1;
        }
    }
}

ObjectEntry* particleEntry(ObjectEntry* parent, double count)
{
    ObjectEntry* entry = childEntity(parent, "ScreenParticleEmitter");
    ObjectEntry* emitter = container(entry, "ScreenParticleEmitter");
    emitter->addChild("texturePath", String("missing.png"));
    number(emitter, "lifespan", 3);
    number(emitter, "particleCount", count);
    for (const char* key : {"dirX", "dirY", "gravX", "gravY", "deviationX", "deviationY"})
        number(emitter, key, 2);
    // The two radii come back as the emitter's width and height, 40 by 10, without doubling.
    number(emitter, "radiusX", 40);
    number(emitter, "radiusY", 10);
    for (const char* key :
        {"brightnessDeviation", "particleSize", "perlinModSize", "particleSpeedMod", "rotationSpeed"})
        number(emitter, key, 0.5);
    for (const char* key : {"perlinEnabled", "rotationFollowsPath", "useScaleCurves", "useColorCurves"})
        flag(emitter, key, true);
    emitter->addChild("particleBlendMode", 2);
    // The second point lacks "pt2", colorCurveR has no controlPoints, and the other colour curves
    // get no entry. These are three cases for the loader: a partial point, an emptied curve and
    // untouched defaults.
    curveEntry(emitter, "scaleCurve", {{"pt1", "pt2", "pt3"}, {"pt1", "pt3"}});
    container(emitter, "colorCurveR");
    return entry;
}

// Entity files written to a folder, loaded on a test core whose hub has a recording renderer.
class EntityFiles : public ::testing::Test {
protected:
    EntityFiles()
    {
        core.getServices()->setRenderer(&renderer);
        // A 64 by 32 sheet cut into 32 by 32 frames gives two, the frames 0 and 1 that the walk
        // animation lists.
        Image(64, 32, Image::IMAGE_RGBA).savePNG(folder.file("sheet.png"));
        folder.write("walker.xml",
            "<sprite><image fileName=\"" + folder.file("sheet.png")
                + "\" frameWidth=\"32\" frameHeight=\"32\"/><animations><a name=\"walk\" frames=\"0,1\" "
                  "speed=\"0.1\"/></animations></sprite>");
        folder.write("tone.wav", KorvTest::waveFile(KorvTest::squareWave(441, 1, 20), 1, 44100, 16));
    }

    // The file's top entry holds "root"; returns the root entity entry for the test to fill.
    ObjectEntry* newFile(const char* rootType = nullptr) { return entity(&file.root, "root", rootType); }

    // Gives the top entry its name and type just before writing, then clears the tree so that the
    // next newFile() starts empty. Entry pointers from the finished file must not be used after
    // this call.
    std::string save(const std::string& name)
    {
        file.root.name = "entity";
        file.root.type = ENTRY_CONTAINER;
        EXPECT_TRUE(file.saveToBinary(folder.file(name)));
        file.root.Clear();
        return folder.file(name);
    }

    // Members are destroyed in reverse order, so the core goes before the renderer it was handed a
    // pointer to, and the folder with the files goes last.
    KorvTest::TempDir folder;
    KorvTest::TextureRenderer renderer;
    KorvTest::TestCore core;
    KorvTest::Tree file;
};

TEST_F(EntityFiles, EveryKindIsBuiltFromItsKindEntryAndShapeEntry)
{
    core.getServices()->getFontManager()->registerFont("sans", kDejaVu);
    // The order of the childEntity() calls fixes the indexes checked below: image 0, sprite 1,
    // shape 2, label 3, sound 4, emitter 5.
    ObjectEntry* root = newFile();
    ObjectEntry* image = childEntity(root, "ScreenImage");
    container(image, "ScreenImage")->addChild("filePath", String(folder.file("sheet.png")));
    shapeEntry(image, SHAPE_RECT, 30, 20);
    ObjectEntry* sprite = childEntity(root, "ScreenSprite");
    ObjectEntry* spriteKind = container(sprite, "ScreenSprite");
    spriteKind->addChild("filePath", String(folder.file("walker.xml")));
    spriteKind->addChild("anim", String("walk"));
    shapeEntry(childEntity(root, "ScreenShape"), SHAPE_CIRCLE, 8, 6);
    ObjectEntry* label = childEntity(root, "ScreenLabel");
    ObjectEntry* labelKind = container(label, "ScreenLabel");
    labelKind->addChild("text", String("Hi"));
    labelKind->addChild("font", String("sans"));
    labelKind->addChild("size", 12);
    labelKind->addChild("aaMode", 0);
    ObjectEntry* sound = childEntity(root, "ScreenSound");
    ObjectEntry* soundKind = container(sound, "ScreenSound");
    soundKind->addChild("filePath", String(folder.file("tone.wav")));
    for (auto [key, value] : {std::pair{"refDistance", 5.0}, {"maxDistance", 80.0}, {"volume", 0.5}, {"pitch", 1.5}})
        number(soundKind, key, value);
    // A sound does not take its size from this entry, as the check for 50 by 50 further down
    // shows.
    shapeEntry(sound, SHAPE_RECT, 300, 300);
    particleEntry(root, 12.9);

    ScreenEntityInstance instance(save("kinds.entity"));
    Entity* built = instance.getRootEntity();
    ASSERT_NE(built, nullptr);
    // The loaded root is the instance's single child; the six kinds hang below that root.
    EXPECT_EQ(instance.getNumChildren(), 1u);
    ASSERT_EQ(built->getNumChildren(), 6u);

    auto* imageEntity = dynamic_cast<ScreenImage*>(built->getChildAtIndex(0));
    ASSERT_NE(imageEntity, nullptr);
    // The size comes from the shape entry, not from the 64 by 32 picture.
    EXPECT_EQ(imageEntity->getWidth(), 30);
    EXPECT_EQ(imageEntity->getHeight(), 20);
    EXPECT_TRUE(imageEntity->strokeEnabled);
    EXPECT_EQ(imageEntity->strokeWidth, 3);
    EXPECT_EQ(imageEntity->strokeColor.g, 0.25);

    auto* spriteEntity = dynamic_cast<ScreenSprite*>(built->getChildAtIndex(1));
    ASSERT_NE(spriteEntity, nullptr);
    ASSERT_NE(spriteEntity->getCurrentAnimation(), nullptr);
    EXPECT_EQ(spriteEntity->getCurrentAnimation()->name, String("walk"));

    auto* shape = dynamic_cast<ScreenShape*>(built->getChildAtIndex(2));
    ASSERT_NE(shape, nullptr);
    // dynamic_cast also accepts subclasses, so the exact type is compared to prove that a plain
    // ScreenShape was built.
    EXPECT_EQ(typeid(*shape), typeid(ScreenShape));
    EXPECT_EQ(shape->getShapeType(), SHAPE_CIRCLE);
    EXPECT_EQ(shape->getWidth(), 8);

    auto* labelEntity = dynamic_cast<ScreenLabel*>(built->getChildAtIndex(3));
    ASSERT_NE(labelEntity, nullptr);
    EXPECT_EQ(labelEntity->getText(), String("Hi"));
    EXPECT_FALSE(labelEntity->positionAtBaseline);

    auto* soundEntity = dynamic_cast<ScreenSound*>(built->getChildAtIndex(4));
    ASSERT_NE(soundEntity, nullptr);
    EXPECT_EQ(soundEntity->getWidth(), 50);
    EXPECT_EQ(soundEntity->getHeight(), 50);
    // The hit box is centred on the entity, so a size of 50 puts its corner at -50 / 2 = -25.
    Rectangle hitbox = soundEntity->getHitbox();
    EXPECT_EQ((std::vector<double>{hitbox.x, hitbox.y, hitbox.w, hitbox.h}), (std::vector<double>{-25, -25, 50, 50}));
    EXPECT_EQ(soundEntity->getSound()->getVolume(), 0.5);
    EXPECT_EQ(soundEntity->getSound()->getPitch(), 1.5);
    EXPECT_EQ(soundEntity->getSound()->getReferenceDistance(), 5);
    EXPECT_EQ(soundEntity->getSound()->getMaxDistance(), 80);

    for (unsigned int i = 0; i < built->getNumChildren(); ++i)
        EXPECT_TRUE(built->getChildAtIndex(i)->ownsChildren) << i;
}

TEST_F(EntityFiles, ParticleEmitterTakesItsKeysSizeAndCurves)
{
    particleEntry(newFile(), 12.9);
    ScreenEntityInstance instance(save("sparks.entity"));
    ASSERT_NE(instance.getRootEntity(), nullptr);
    auto* emitter = dynamic_cast<ScreenParticleEmitter*>(instance.getRootEntity()->getChildAtIndex(0));
    ASSERT_NE(emitter, nullptr);
    // The fraction is dropped rather than rounded: 12.9 gives 12 particles, not 13.
    EXPECT_EQ(emitter->getNumParticles(), 12);
    EXPECT_EQ(emitter->lifespan, 3);
    EXPECT_EQ(emitter->dirVector.x, 2);
    EXPECT_EQ(emitter->dirVector.z, 0);
    EXPECT_EQ(emitter->gravVector.y, 2);
    EXPECT_EQ(emitter->deviation.x, 2);
    EXPECT_EQ(emitter->particleSize, 0.5);
    EXPECT_EQ(emitter->rotationSpeed, 0.5);
    EXPECT_TRUE(emitter->perlinEnabled);
    EXPECT_TRUE(emitter->useColorCurves);
    EXPECT_EQ(emitter->getParticleBlendingMode(), 2);
    EXPECT_EQ(emitter->getParticleAtIndex(0)->particleBody->blendingMode, 2);
    EXPECT_EQ(emitter->getWidth(), 40);
    EXPECT_EQ(emitter->getHeight(), 10);
    Rectangle hitbox = emitter->getHitbox();
    EXPECT_EQ((std::vector<double>{hitbox.x, hitbox.y, hitbox.w, hitbox.h}), (std::vector<double>{-20, -5, 40, 10}));

    ASSERT_EQ(emitter->scaleCurve.getNumControlPoints(), 2u);
    // The numbers follow the running value in curveEntry(): the first point's middle x is 0.2, so
    // its y is 0.4. The second point got 0.4 and 0.5 for its two handles, and its absent middle
    // stays at 0. The tolerance takes up the rounding of repeated additions.
    BezierPoint* full = emitter->scaleCurve.getControlPoint(0);
    EXPECT_NEAR(full->inHandle.x, 0.1, 1e-6);
    EXPECT_NEAR(full->point.y, 0.4, 1e-6);
    EXPECT_NEAR(full->outHandle.x, 0.3, 1e-6);
    BezierPoint* withoutPoint = emitter->scaleCurve.getControlPoint(1);
    EXPECT_EQ(withoutPoint->point.x, 0);
    EXPECT_EQ(withoutPoint->point.y, 0);
    EXPECT_NEAR(withoutPoint->outHandle.x, 0.5, 1e-6);
    EXPECT_EQ(emitter->colorCurveR.getNumControlPoints(), 0u) << "a curve entry without points empties the curve";
    EXPECT_EQ(emitter->colorCurveG.getNumControlPoints(), 2u) << "a missing curve entry keeps the defaults";
}

TEST_F(EntityFiles, CommonKeysApplyInOrderWithCentreModeByDefault)
{
    ObjectEntry* root = newFile();
    ObjectEntry* placed = childEntity(root, "ScreenImage");
    container(placed, "ScreenImage")->addChild("filePath", String(folder.file("sheet.png")));
    setNumber(placed, "posX", 12);
    setNumber(placed, "posY", -4);
    setNumber(placed, "scaleX", 2);
    setNumber(placed, "rotation", 30);
    setNumber(placed, "colorG", 0.5);
    (*placed)["blendMode"]->intVal = 3;
    (*placed)["id"]->stringVal = "hero";
    ObjectEntry* props = container(placed, "props");
    // Two props share one name; the later one wins, so getEntityProp("speed") gives "second".
    for (const char* value : {"first", "second"}) {
        ObjectEntry* prop = container(props, "prop");
        prop->addChild("name", String("speed"));
        prop->addChild("value", String(value));
    }
    ObjectEntry* nameless = container(props, "prop");
    nameless->addChild("value", String("lost"));
    // This entity alone has a positionMode key. Mode 0 gives top-left, whereas the image without
    // the key comes out in centre mode.
    childEntity(root, "ScreenShape")->addChild("positionMode", 0);

    ScreenEntityInstance instance(save("common.entity"));
    Entity* built = instance.getRootEntity();
    ASSERT_NE(built, nullptr);
    auto* image = static_cast<ScreenEntity*>(built->getChildAtIndex(0));
    EXPECT_EQ(image->getPositionMode(), POSITION_CENTER);
    EXPECT_EQ(image->getPosition().x, 12);
    EXPECT_EQ(image->getPosition().y, -4);
    EXPECT_EQ(image->getScale().x, 2);
    EXPECT_EQ(image->getScale().y, 1);
    EXPECT_EQ(image->getRotation(), 30);
    EXPECT_EQ(image->color.g, 0.5);
    EXPECT_EQ(image->blendingMode, 3);
    EXPECT_EQ(image->id, String("hero"));
    EXPECT_EQ(image->getEntityProp("speed"), String("second"));
    EXPECT_EQ(static_cast<ScreenEntity*>(built->getChildAtIndex(1))->getPositionMode(), POSITION_TOPLEFT);
    EXPECT_EQ(built->getEntityById("hero", true), image);
}

TEST_F(EntityFiles, TagsSplitAtEveryCommaKeepingBlanksAndEmptyPieces)
{
    struct Case {
        const char* tags;
        std::vector<std::string> expected;
    };
    // An empty string gives no tags at all, yet an empty piece between two commas counts as one,
    // so "red,,big" gives three. Each round can start a new file because save() cleared the tree.
    for (const Case& c : {Case{"", {}}, Case{"red,big", {"red", "big"}}, Case{"red, big", {"red", " big"}},
             Case{"red,,big", {"red", "", "big"}}}) {
        (*newFile())["tags"]->stringVal = c.tags;
        ScreenEntityInstance instance(save("tags.entity"));
        ASSERT_NE(instance.getRootEntity(), nullptr);
        std::vector<std::string> tags;
        for (unsigned int i = 0; i < instance.getRootEntity()->getNumTags(); ++i)
            tags.push_back(instance.getRootEntity()->getTagAtIndex(i).c_str());
        EXPECT_EQ(tags, c.expected) << c.tags;
    }
}

TEST_F(EntityFiles, UnknownOrMissingTypeAndBareShapeGivePlainEntities)
{
    ObjectEntry* root = newFile();
    // Type names are matched with case, so "screenimage" is unknown and falls back to a plain
    // ScreenEntity.
    childEntity(root, "screenimage");
    setNumber(childEntity(root, nullptr), "posX", 7);
    childEntity(root, "ScreenShape");
    ScreenEntityInstance instance(save("plain.entity"));
    Entity* built = instance.getRootEntity();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(typeid(*built), typeid(ScreenEntity));
    EXPECT_EQ(typeid(*built->getChildAtIndex(0)), typeid(ScreenEntity));
    EXPECT_EQ(typeid(*built->getChildAtIndex(1)), typeid(ScreenEntity));
    EXPECT_EQ(built->getChildAtIndex(1)->getPosition().x, 7);
    auto* bare = dynamic_cast<ScreenShape*>(built->getChildAtIndex(2));
    ASSERT_NE(bare, nullptr);
    // With no "ScreenShape" entry to read, the shape falls back to type 0, width 1 and a mesh
    // without polygons.
    EXPECT_EQ(bare->getShapeType(), 0);
    EXPECT_EQ(bare->getWidth(), 1);
    EXPECT_EQ(bare->getMesh()->getPolygonCount(), 0u);
}

TEST_F(EntityFiles, KindsWithoutTheirKeysTakeDefaultsInsteadOfFailing)
{
    ObjectEntry* root = newFile();
    for (const char* kind :
        {"ScreenImage", "ScreenSprite", "ScreenLabel", "ScreenSound", "ScreenParticleEmitter", "ScreenEntityInstance"})
        childEntity(root, kind);
    // Calling container() directly makes a second "children" entry beside the one childEntity()
    // filled, which is why the count below is 6 and not 7.
    ObjectEntry* bare = container(container(root, "children"), "child");
    bare->addChild("type", String("ScreenShape"));
    container(bare, "ScreenShape");
    testing::internal::CaptureStderr();
    ScreenEntityInstance instance(save("bare.entity"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(instance.getRootEntity(), nullptr);
    EXPECT_EQ(instance.getRootEntity()->getNumChildren(), 6u) << "the second children entry is not read";
    auto* emitter = dynamic_cast<ScreenParticleEmitter*>(instance.getRootEntity()->getChildAtIndex(4));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getNumParticles(), 0);
}

TEST_F(EntityFiles, NestedInstancePlacesItselfWhileItsRootKeepsItsOwnPosition)
{
    setNumber(newFile("ScreenShape"), "posX", 3);
    const std::string inner = save("inner.entity");
    ObjectEntry* nested = childEntity(newFile(), "ScreenEntityInstance");
    container(nested, "ScreenEntityInstance")->addChild("filePath", String(inner));
    setNumber(nested, "posX", 10);
    ScreenEntityInstance outer(save("outer.entity"));
    ASSERT_NE(outer.getRootEntity(), nullptr);
    auto* nestedInstance = dynamic_cast<ScreenEntityInstance*>(outer.getRootEntity()->getChildAtIndex(0));
    ASSERT_NE(nestedInstance, nullptr);
    // The two positions belong to different levels: 10 from the outer file is set on the nested
    // instance, 3 from the inner file on its root. Copying one onto the other would fail here.
    EXPECT_EQ(nestedInstance->getPosition().x, 10);
    EXPECT_EQ(nestedInstance->getFileName(), String(inner));
    ASSERT_NE(nestedInstance->getRootEntity(), nullptr);
    EXPECT_EQ(nestedInstance->getRootEntity()->getPosition().x, 3);
}

TEST_F(EntityFiles, ReloadingReplacesTheTreeAndAFailedLoadEmptiesIt)
{
    newFile("ScreenShape");
    const std::string first = save("a.entity");
    // The second file has a root with one child instead of none, so the child count tells which
    // tree is loaded.
    childEntity(newFile(), nullptr);
    const std::string second = save("b.entity");
    ScreenEntityInstance instance(first);
    EXPECT_EQ(instance.getPositionMode(), POSITION_CENTER);
    ASSERT_NE(instance.getRootEntity(), nullptr);
    EXPECT_TRUE(instance.loadFromFile(second));
    ASSERT_NE(instance.getRootEntity(), nullptr);
    EXPECT_EQ(instance.getRootEntity()->getNumChildren(), 1u);
    // Still one child: the old root was taken out and not left beside the new one.
    EXPECT_EQ(instance.getNumChildren(), 1u);

    testing::internal::CaptureStderr();
    // A failed load does not keep the earlier tree, but it does record the path that was asked
    // for.
    EXPECT_FALSE(instance.loadFromFile(folder.file("missing.entity")));
    EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "Error loading entity instance.\n"), 1);
    EXPECT_EQ(instance.getRootEntity(), nullptr);
    EXPECT_EQ(instance.getNumChildren(), 0u);
    EXPECT_EQ(instance.getFileName(), String(folder.file("missing.entity")));

    // save() left the top entry empty, so this file holds an entry but none called "root". Such a
    // file counts as loaded: the call returns true, logs nothing and leaves no root entity.
    container(&file.root, "notRoot");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(instance.loadFromFile(save("rootless.entity")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(instance.getRootEntity(), nullptr);
}

// Counts the instances nested below one, following the first child of each root.
int nestingBelow(ScreenEntityInstance* instance)
{
    int depth = 0;
    // An instance whose file was refused has no root, which ends the walk. It has been counted by
    // then, so the result includes the empty one at the bottom but not the instance passed in.
    while (instance->getRootEntity() && instance->getRootEntity()->getNumChildren() > 0) {
        instance = dynamic_cast<ScreenEntityInstance*>(instance->getRootEntity()->getChildAtIndex(0));
        if (!instance)
            break;
        ++depth;
    }
    return depth;
}

TEST_F(EntityFiles, FileThatIncludesItselfStopsWithALogLine)
{
    const std::string self = folder.file("self.entity");
    ObjectEntry* root = newFile();
    for (int copy = 0; copy < 3; ++copy)
        container(childEntity(root, "ScreenEntityInstance"), "ScreenEntityInstance")
            ->addChild("filePath", String(self));
    save("self.entity");
    testing::internal::CaptureStderr();
    ScreenEntityInstance instance(self);
    const std::string log = testing::internal::GetCapturedStderr();
    // Each of the three copies is refused on its own, so there are three lines. The refused
    // instances still exist as empty children, which makes the depth 1 and not 0.
    EXPECT_EQ(KorvTest::occurrences(log, "Entity file includes itself"), 3);
    EXPECT_EQ(nestingBelow(&instance), 1);
}

TEST_F(EntityFiles, ChainOfFilesStopsAtTheNestingLimit)
{
    // The margin of 4 makes the limit, not the end of the chain, stop the loading. The last file
    // names one that is not written, but loading does not get that far.
    const int files = ScreenEntityInstance::MAX_NESTING + 4;
    for (int i = 0; i < files; ++i) {
        ObjectEntry* next = childEntity(newFile(), "ScreenEntityInstance");
        const std::string target = folder.file("chain" + std::to_string(i + 1) + ".entity");
        container(next, "ScreenEntityInstance")->addChild("filePath", String(target));
        save("chain" + std::to_string(i) + ".entity");
    }
    testing::internal::CaptureStderr();
    ScreenEntityInstance instance(folder.file("chain0.entity"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KorvTest::occurrences(log, "nested deeper than"), 1);
    // The instance at depth MAX_NESTING is created and then refused its file. Nothing exists below
    // it to be refused as well, hence the single log line.
    EXPECT_EQ(nestingBelow(&instance), ScreenEntityInstance::MAX_NESTING) << "the deepest instance stays empty";
}

TEST_F(EntityFiles, CorruptFilesLoadCleanly)
{
    ObjectEntry* root = newFile("ScreenShape");
    shapeEntry(root, SHAPE_RECT, 4, 4);
    particleEntry(root, 3);
    root->addChild("tags", String("a,b"));
    const KorvTest::Bytes valid = KorvTest::readFile(save("valid.entity"));
    testing::internal::CaptureStderr();
    KorvTest::forEachCorruption(valid, 100, [&](const KorvTest::Bytes& bytes) {
        folder.write("corrupt.entity", bytes);
        ScreenEntityInstance instance(folder.file("corrupt.entity"));
        // A damaged file may load or fail, so the check is a rule that holds either way: one child
        // when there is a root, none otherwise. The instance dies at the end of each round, which
        // exercises the teardown too.
        EXPECT_EQ(instance.getNumChildren(), instance.getRootEntity() ? 1u : 0u);
    });
    testing::internal::GetCapturedStderr();
}

} // namespace
