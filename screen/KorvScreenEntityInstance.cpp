/*
 * Builds a tree of screen entities from a binary entity file and keeps it as this entity's child.
 * loadFromFile drops the old tree, reads the file and hands its root entry to
 * loadObjectEntryIntoEntity, which makes an entity by type, applies the common keys and recurses
 * into the child entries. An entry may name another entity file, whose instance loads within the
 * outer load; filesBeingLoaded records that chain to stop loops and excessive depth. The record is
 * shared and has no lock, so loads must not run on two threads at once. Missing keys leave
 * defaults in place.
 */
#include "KorvScreenEntityInstance.h"

#include "KorvBezierCurve.h"
#include "KorvLogger.h"
#include "KorvObject.h"
#include "KorvParticle.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvScreenSound.h"
#include "KorvScreenSprite.h"
#include "KorvSound.h"

#include <algorithm>
#include <vector>

namespace Korvid {

namespace {

// The entity files being loaded, outermost first.
std::vector<String> filesBeingLoaded;

// Keeps a file on the loading stack for the life of one load.
class LoadingFile {
public:
    explicit LoadingFile(const String& fileName) { filesBeingLoaded.push_back(fileName); }
    ~LoadingFile() { filesBeingLoaded.pop_back(); }
    // A copy would pop the stack a second time for a single push.
    LoadingFile(const LoadingFile&) = delete;
    LoadingFile& operator=(const LoadingFile&) = delete;
};

// Whether the file may be loaded below the files being loaded; logs why not.
bool mayNest(const String& fileName)
{
    // The outermost file counts as well, so at most MAX_NESTING files are open at one time.
    if (filesBeingLoaded.size() >= static_cast<std::size_t>(ScreenEntityInstance::MAX_NESTING)) {
        Logger::log(
            "Entity file nested deeper than %d files: %s\n", ScreenEntityInstance::MAX_NESTING, fileName.c_str());
        return false;
    }
    // Catches longer loops too: when A names B and B names A, A is still on the stack. Using one
    // file twice side by side is allowed, because the first use has been popped by then. Names are
    // compared as written.
    if (std::find(filesBeingLoaded.begin(), filesBeingLoaded.end(), fileName) != filesBeingLoaded.end()) {
        Logger::log("Entity file includes itself: %s\n", fileName.c_str());
        return false;
    }
    return true;
}

// Copies the value of the key's entry into the target; a missing key leaves the target as it is.
template <typename Value>
void readKey(const ObjectEntry* entry, const char* key, Value ObjectEntry::*field, Value& target)
{
    // The kind of value stored under the key is not checked: the chosen field is read whatever the
    // entry was written as.
    if (const ObjectEntry* value = (*entry)[key])
        target = value->*field;
}

void readNumber(const ObjectEntry* entry, const char* key, double& target)
{
    readKey(entry, key, &ObjectEntry::NumberVal, target);
}

void readWhole(const ObjectEntry* entry, const char* key, int& target)
{
    readKey(entry, key, &ObjectEntry::intVal, target);
}

void readSwitch(const ObjectEntry* entry, const char* key, bool& target)
{
    readKey(entry, key, &ObjectEntry::boolVal, target);
}

void readText(const ObjectEntry* entry, const char* key, String& target)
{
    readKey(entry, key, &ObjectEntry::stringVal, target);
}

// The value of a key for a constructor argument; the fallback when the key is missing.
double numberOr(const ObjectEntry* entry, const char* key, double fallback)
{
    // fallback is this function's own copy, so a found value simply replaces it and a missing key
    // lets it through.
    readNumber(entry, key, fallback);
    return fallback;
}

String textOr(const ObjectEntry* entry, const char* key)
{
    String text;
    readText(entry, key, text);
    return text;
}

// x and y from two keys, z 0.
Vector3 planeVector(const ObjectEntry* entry, const char* xKey, const char* yKey)
{
    return Vector3(numberOr(entry, xKey, 0), numberOr(entry, yKey, 0), 0);
}

// A kind entry that is missing reads as an empty one, so every key takes its fallback.
const ObjectEntry& kindEntry(const ObjectEntry* entry, const char* kind)
{
    // Static because a reference to it is returned and must outlive the call.
    static const ObjectEntry empty;
    const ObjectEntry* found = (*entry)[kind];
    return found ? *found : empty;
}

int particleCountOf(const ObjectEntry& emitter)
{
    int count = 0;
    readWhole(&emitter, "particleCount", count);
    // The count comes from the file, so it is bounded on both sides before anything is made from
    // it: too many gives MAX_FILE_PARTICLES and a log line, -5 gives 0.
    if (count > ScreenEntityInstance::MAX_FILE_PARTICLES) {
        Logger::log("Entity file asks for %d particles; making %d\n", count, ScreenEntityInstance::MAX_FILE_PARTICLES);
        return ScreenEntityInstance::MAX_FILE_PARTICLES;
    }
    return std::max(count, 0);
}

} // namespace

ScreenEntityInstance::ScreenEntityInstance(const String& fileName)
{
    setPositionMode(POSITION_CENTER);
    // The result is not passed on: after a failed load the instance exists without a tree, and
    // rootEntity is null.
    loadFromFile(fileName);
}

ScreenEntityInstance::~ScreenEntityInstance()
{
    announceEnd();
    clearTree();
}

// Deletes the loaded tree only while it is still a child of this entity. Someone may have removed
// it, and perhaps deleted it, since the load, so the old pointer is compared with the list and not
// followed until it is found there.
void ScreenEntityInstance::clearTree()
{
    Entity* tree = rootEntity;
    // Cleared before the delete, so code that runs during it does not find a dying tree here.
    rootEntity = nullptr;
    if (tree && std::find(children.begin(), children.end(), tree) != children.end()) {
        removeChild(tree);
        delete tree;
    }
}

bool ScreenEntityInstance::loadFromFile(const String& fileName)
{
    // The old tree goes before the new file is even checked, so a refused or unreadable file
    // leaves the instance empty, though with the new file name.
    clearTree();
    this->fileName = fileName;
    if (!mayNest(fileName))
        return false;
    // Has to live until the function ends, since nested files are loaded while the root entry is
    // being turned into entities.
    LoadingFile loading(fileName);
    Object file;
    const bool loaded = file.loadFromBinary(fileName);
    if (!loaded)
        Logger::log("Error loading entity instance.\n");
    else if (ObjectEntry* root = file.root["root"])
        rootEntity = addMadeChild(this, loadObjectEntryIntoEntity(root));
    file.root.Clear();
    return loaded;
}

// addChild gives no answer here, so the parent pointer is looked at afterwards to learn whether
// the child was taken. The caller gets null for a refused child and holds nothing to free.
Entity* ScreenEntityInstance::addMadeChild(Entity* parent, Entity* made)
{
    if (!made)
        return nullptr;
    parent->addChild(made);
    if (made->getParentEntity() == parent)
        return made;
    // A tree too deep to draw is refused, and what was made for it goes.
    delete made;
    return nullptr;
}

Entity* ScreenEntityInstance::loadObjectEntryIntoEntity(ObjectEntry* entry)
{
    if (!entry)
        return nullptr;
    ScreenEntity* entity = createEntityOfKind(entry);
    // clearTree deletes only the top entity, so each entity made here must own the ones below it.
    entity->ownsChildren = true;
    applyCommonKeys(entry, entity);
    // Each child is complete with its own subtree before it joins this entity.
    addChildEntities(entry, entity);
    return entity;
}

// The type picks both the class and the name of the sub-entry with its settings: a ScreenLabel
// entry reads its text from the child entry called ScreenLabel. An unknown or missing type still
// gives a plain ScreenEntity, so its children are not lost.
ScreenEntity* ScreenEntityInstance::createEntityOfKind(ObjectEntry* entry)
{
    const String type = textOr(entry, "type");
    // Size and stroke of images, sprites and labels lie in this second entry, beside the one for
    // their own kind.
    ObjectEntry* shapeEntry = (*entry)["ScreenShape"];
    const ObjectEntry& kind = kindEntry(entry, type.c_str());
    ScreenShape* shape = nullptr;
    if (type == "ScreenImage") {
        shape = new ScreenImage(textOr(&kind, "filePath"));
    } else if (type == "ScreenSprite") {
        auto* sprite = new ScreenSprite(textOr(&kind, "filePath"));
        sprite->playAnimation(textOr(&kind, "anim"), -1, false);
        shape = sprite;
    } else if (type == "ScreenShape") {
        shape = new ScreenShape(0, 1, 1, 0, 0);
    } else if (type == "ScreenLabel") {
        int size = 0, aaMode = 0;
        readWhole(&kind, "size", size);
        readWhole(&kind, "aaMode", aaMode);
        auto* label = new ScreenLabel(textOr(&kind, "text"), size, textOr(&kind, "font"), aaMode, false);
        label->positionAtBaseline = false;
        shape = label;
    } else if (type == "ScreenParticleEmitter") {
        // This kind, nested instances and sounds return at once, so a ScreenShape entry beside
        // them is not applied.
        return createParticleEmitter(entry);
    } else if (type == "ScreenEntityInstance") {
        // Loads the nested file right here, while the outer one is on the stack. When mayNest
        // refuses it, the instance is still made, without a tree.
        return new ScreenEntityInstance(textOr(&kind, "filePath"));
    } else if (type == "ScreenSound") {
        auto* sound = new ScreenSound(
            textOr(&kind, "filePath"), numberOr(&kind, "refDistance", 1), numberOr(&kind, "maxDistance", 1));
        sound->getSound()->setVolume(numberOr(&kind, "volume", 1));
        sound->getSound()->setPitch(numberOr(&kind, "pitch", 1));
        // The fields are written directly, which does not touch the hit box; it is therefore set
        // as well, from -25 to 25 on both axes.
        sound->width = 50;
        sound->height = 50;
        sound->setHitbox(50, 50, -25, -25);
        return sound;
    } else {
        return new ScreenEntity();
    }
    applyScreenShape(shapeEntry, shape);
    return shape;
}

ScreenEntity* ScreenEntityInstance::createParticleEmitter(ObjectEntry* entry)
{
    const ObjectEntry& kind = kindEntry(entry, "ScreenParticleEmitter");
    const Vector3 radius = planeVector(&kind, "radiusX", "radiusY");
    auto* emitter = new ScreenParticleEmitter(textOr(&kind, "texturePath"), PARTICLE_QUAD, EMITTER_CONTINUOUS,
        numberOr(&kind, "lifespan", 0), particleCountOf(kind), planeVector(&kind, "dirX", "dirY"),
        planeVector(&kind, "gravX", "gravY"), planeVector(&kind, "deviationX", "deviationY"), radius, nullptr, nullptr);
    readNumber(&kind, "brightnessDeviation", emitter->brightnessDeviation);
    readNumber(&kind, "particleSize", emitter->particleSize);
    readNumber(&kind, "perlinModSize", emitter->perlinModSize);
    readSwitch(&kind, "perlinEnabled", emitter->perlinEnabled);
    readNumber(&kind, "particleSpeedMod", emitter->particleSpeedMod);
    readNumber(&kind, "rotationSpeed", emitter->rotationSpeed);
    readSwitch(&kind, "rotationFollowsPath", emitter->rotationFollowsPath);
    readSwitch(&kind, "useScaleCurves", emitter->useScaleCurves);
    readSwitch(&kind, "useColorCurves", emitter->useColorCurves);
    // Starting from the emitter's own mode makes the setter below harmless when the key is
    // missing.
    int blendMode = emitter->getParticleBlendingMode();
    readWhole(&kind, "particleBlendMode", blendMode);
    emitter->setParticleBlendingMode(blendMode);
    emitter->width = radius.x;
    emitter->height = radius.y;
    // Centres the hit box on the emitter: a radiusX of 40 gives a box 40 wide, from -20 to 20.
    emitter->setHitbox(radius.x, radius.y, -radius.x / 2, -radius.y / 2);
    const std::pair<const char*, BezierCurve*> curves[] = {{"scaleCurve", &emitter->scaleCurve},
        {"colorCurveR", &emitter->colorCurveR}, {"colorCurveG", &emitter->colorCurveG},
        {"colorCurveB", &emitter->colorCurveB}, {"colorCurveA", &emitter->colorCurveA}};
    for (const auto& [key, curve] : curves) {
        // A curve that the file does not name keeps the points the emitter was made with.
        if (ObjectEntry* curveEntry = kind[key])
            parseObjectIntoCurve(curveEntry, curve);
    }
    return emitter;
}

void ScreenEntityInstance::applyCommonKeys(ObjectEntry* entry, ScreenEntity* entity)
{
    // Entities from files are centred unless the file says otherwise, unlike a newly made
    // ScreenEntity, whose mode is top-left.
    int mode = POSITION_CENTER;
    readWhole(entry, "positionMode", mode);
    entity->setPositionMode(mode);
    readNumber(entry, "colorR", entity->color.r);
    readNumber(entry, "colorG", entity->color.g);
    readNumber(entry, "colorB", entity->color.b);
    readNumber(entry, "colorA", entity->color.a);
    readWhole(entry, "blendMode", entity->blendingMode);
    // Scale, position and rotation are read, changed and written back, so a file with only posX
    // keeps y and z, and the change still goes through the setters.
    Vector3 scale = entity->getScale();
    readNumber(entry, "scaleX", scale.x);
    readNumber(entry, "scaleY", scale.y);
    entity->setScale(scale);
    Vector3 position = entity->getPosition();
    readNumber(entry, "posX", position.x);
    readNumber(entry, "posY", position.y);
    entity->setPosition(position);
    double rotation = entity->getRotation();
    readNumber(entry, "rotation", rotation);
    entity->setRotation(rotation);
    readText(entry, "id", entity->id);
    const String tags = textOr(entry, "tags");
    // The text "a,b" adds the tags a and b; an empty or missing one adds none.
    if (tags.size() > 0) {
        for (const String& tag : tags.split(","))
            entity->addTag(tag);
    }
    if (const ObjectEntry* props = (*entry)["props"]) {
        for (const ObjectEntry* prop : props->children) {
            const ObjectEntry* name = (*prop)["name"];
            const ObjectEntry* value = (*prop)["value"];
            // A property lacking its name or its value is skipped. Values are taken as text.
            if (name && value)
                entity->setEntityProp(name->stringVal, value->stringVal);
        }
    }
}

void ScreenEntityInstance::addChildEntities(ObjectEntry* entry, Entity* entity)
{
    if (const ObjectEntry* children = (*entry)["children"]) {
        // A refused child is deleted along with its subtree, and the loop goes on with the next.
        for (ObjectEntry* child : children->children)
            addMadeChild(entity, loadObjectEntryIntoEntity(child));
    }
}

void ScreenEntityInstance::applyScreenShape(ObjectEntry* entry, ScreenShape* shape)
{
    if (!entry || !shape)
        return;
    // Type and size start from the shape's present values, so an image whose file gives only a
    // width keeps its height.
    int type = shape->getShapeType();
    readWhole(entry, "type", type);
    shape->setShapeType(static_cast<unsigned int>(type));
    double width = shape->getWidth(), height = shape->getHeight();
    readNumber(entry, "width", width);
    readNumber(entry, "height", height);
    shape->setShapeSize(width, height);
    readSwitch(entry, "strokeEnabled", shape->strokeEnabled);
    readNumber(entry, "strokeWidth", shape->strokeWidth);
    readNumber(entry, "strokeColorR", shape->strokeColor.r);
    readNumber(entry, "strokeColorG", shape->strokeColor.g);
    readNumber(entry, "strokeColorB", shape->strokeColor.b);
    readNumber(entry, "strokeColorA", shape->strokeColor.a);
}

void ScreenEntityInstance::parseObjectIntoCurve(ObjectEntry* entry, BezierCurve* curve)
{
    if (!entry || !curve)
        return;
    // Points from the file replace the present ones and are not added to them. An entry without
    // controlPoints therefore leaves the curve empty.
    curve->clearControlPoints();
    const ObjectEntry* points = (*entry)["controlPoints"];
    if (!points)
        return;
    for (const ObjectEntry* point : points->children) {
        Vector3 p[3];
        const char* const keys[3] = {"pt1", "pt2", "pt3"};
        for (int i = 0; i < 3; ++i) {
            if (const ObjectEntry* pt = (*point)[keys[i]])
                p[i] = Vector3(numberOr(pt, "x", 0), numberOr(pt, "y", 0), 0);
        }
        // One control point takes three positions in the plane, pt1 to pt3 in that order.
        curve->addControlPoint(p[0].x, p[0].y, 0, p[1].x, p[1].y, 0, p[2].x, p[2].y, 0);
    }
}

} // namespace Korvid
