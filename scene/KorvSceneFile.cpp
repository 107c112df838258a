/*
 * Reads and writes the binary scene file: clear and ambient colour, a lightmap flag and a record
 * count, then the records. Loading has two phases: the records are parsed into memory, with
 * lengths and counts checked against bytesLeft, and only when all of them were read does commit
 * touch the scene. Saving writes the same fields in the same order into a ReplacingFile, so a
 * change to a read method needs the matching change on the write side. Numbers are stored low byte
 * first, whatever the machine.
 */
#include "KorvSceneFile.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvLittleEndian.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvReplacingFile.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneMesh.h"
#include "OSBasics.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Korvid {

namespace {

// The smallest record: placement and kind.
constexpr uint32_t MIN_RECORD_BYTES = 7 * 8 + 4;
// The smallest property: two empty strings.
constexpr uint32_t MIN_PROPERTY_BYTES = 8;
// The collision shape kind of a mesh's convex hull.
constexpr int CONVEX_HULL_SHAPE = 3;

// The value of the first property of that name, if any.
const EntityProp* firstProperty(const std::vector<EntityProp>& properties, const char* name)
{
    for (const EntityProp& property : properties) {
        if (property.propName == name)
            return &property;
    }
    return nullptr;
}

} // namespace

// One parsed record, kept until commit. It owns its entity, so a load that fails halfway frees
// what was built; the entity stays null for a camera and for an unknown kind.
struct SceneFile::Record {
    double position[3] = {};
    double rotation[4] = {1, 0, 0, 0};
    uint32_t kind = 0;
    std::unique_ptr<SceneEntity> entity;
    std::vector<EntityProp> properties;
};

SceneFile::SceneFile(OSFILE* file)
    : file(file)
{
    // The position is saved and put back around the measuring, so a SceneFile can be made in the
    // middle of an open file, as Scene::readString needs.
    const int32_t position = OSBasics::tell(file);
    length = OSBasics::fileLength(file);
    OSBasics::seek(file, position, SEEK_SET);
}

SceneFile::~SceneFile() = default;

void SceneFile::load(Scene& scene, const String& fileName)
{
    OSFILE* opened = OSBasics::open(fileName, "rb");
    if (!opened) {
        Logger::log("Error opening scene file\n");
        return;
    }
    SceneFile reader(opened);
    uint32_t count = 0;
    bool whole = reader.readHeader(count);
    for (uint32_t i = 0; whole && i < count; ++i) {
        reader.records.push_back(std::make_unique<Record>());
        whole = reader.readRecord(*reader.records.back());
    }
    OSBasics::close(opened);
    if (whole)
        reader.commit(scene);
    else
        Logger::log("Scene file %s is damaged; nothing was loaded\n", fileName.c_str());
}

bool SceneFile::readHeader(uint32_t& count)
{
    uint8_t flag = 0;
    // The count is checked against the bytes left before it is used to reserve memory. A record
    // takes at least 7 * 8 + 4 = 60 bytes, so with 600 bytes left a count of 11 is refused.
    if (!readDoubles(clear, 3) || !readDoubles(ambient, 3) || !readU8(flag) || !readU32(count)
        || count > bytesLeft() / MIN_RECORD_BYTES)
        return false;
    lightmaps = flag == 1;
    Logger::log("Loading scene (%d objects)\n", static_cast<int>(count));
    records.reserve(count);
    return true;
}

bool SceneFile::readRecord(Record& record)
{
    if (!readDoubles(record.position, 3) || !readDoubles(record.rotation, 4) || !readU32(record.kind))
        return false;
    switch (record.kind) {
    case RECORD_MESH:
        return readMeshBody(record) && readProperties(record.properties);
    case RECORD_CAMERA:
        return readProperties(record.properties);
    case RECORD_CUSTOM: {
        Logger::log("loading entity\n");
        String type;
        if (!readText(type))
            return false;
        record.entity = std::make_unique<SceneEntity>();
        record.entity->custEntityType = type;
        return readProperties(record.properties);
    }
    // An unknown kind is taken as placement and kind alone, and applyRecord skips it because it
    // has no entity.
    default:
        return true;
    }
}

bool SceneFile::readMeshBody(Record& record)
{
    uint32_t lightmapIndex = 0;
    String materialName;
    double color[4] = {};
    // The index is in the file only when the header's flag is set, the same condition save uses;
    // reading it otherwise would shift the fields after it.
    if (lightmaps && !readU32(lightmapIndex))
        return false;
    if (!readText(materialName))
        return false;
    Logger::log("adding mesh (texture: %s)\n", materialName.c_str());
    if (!readDoubles(color, 4))
        return false;
    // Held by a unique_ptr until SceneMesh is given the pointer, so a mesh that fails to load is
    // freed.
    auto mesh = std::make_unique<Mesh>(MESH_TRIANGLES);
    if (!mesh->loadFromFile(file))
        return false;
    auto sceneMesh = std::make_unique<SceneMesh>(mesh.release());
    sceneMesh->setColor(color[0], color[1], color[2], color[3]);
    // Undoes the cast in save: an index of -1 is stored as 4294967295 and comes back as -1.
    sceneMesh->lightmapIndex = static_cast<int32_t>(lightmapIndex);
    Resource* material =
        CoreServices::getInstance()->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, materialName);
    if (material)
        sceneMesh->setMaterial(static_cast<Material*>(material));
    record.entity = std::move(sceneMesh);
    return true;
}

bool SceneFile::readProperties(std::vector<EntityProp>& properties)
{
    uint32_t count = 0;
    // Each property needs two 4-byte counts even when both texts are empty, so 40 bytes left allow
    // at most 5 properties; a larger count is refused before resize allocates.
    if (!readU32(count) || count > bytesLeft() / MIN_PROPERTY_BYTES)
        return false;
    properties.resize(count);
    for (EntityProp& property : properties) {
        if (!readText(property.propName) || !readText(property.propValue))
            return false;
    }
    return true;
}

void SceneFile::commit(Scene& scene)
{
    scene.clearColor = Color(clear[0], clear[1], clear[2], 1.0);
    scene.ambientColor = Color(ambient[0], ambient[1], ambient[2], 1.0);
    scene.hasLightmaps = lightmaps;
    for (auto& record : records)
        applyRecord(scene, *record);
}

void SceneFile::applyRecord(Scene& scene, Record& record)
{
    // A camera record places the scene's default camera instead of making a new one. For the other
    // kinds the record gives up ownership here. Null means an unknown kind, or a default camera
    // that has ended.
    SceneEntity* entity = record.kind == RECORD_CAMERA ? scene.defaultCamera : record.entity.release();
    if (!entity)
        return;
    if (record.kind == RECORD_MESH) {
        auto* sceneMesh = static_cast<SceneMesh*>(entity);
        scene.addEntity(sceneMesh);
        scene.staticGeometry.push_back(sceneMesh);
    } else if (record.kind == RECORD_CUSTOM) {
        // Custom entities are not put in the entity list, which is the one Render updates and
        // draws; addEntity is therefore not called, and the watch is set by hand.
        scene.watchEntity(entity);
        scene.customEntities.push_back(entity);
    }
    for (const EntityProp& property : record.properties)
        entity->addEntityProp(property.propName, property.propValue);
    if (record.kind == RECORD_MESH) {
        const EntityProp* normals = firstProperty(record.properties, "vertexnormals");
        if (normals && normals->propValue == "false")
            static_cast<SceneMesh*>(entity)->getMesh()->useVertexNormals(false);
        // Scene's own loadCollisionChild does nothing; the call has an effect in a scene that
        // overrides it.
        const EntityProp* collision = firstProperty(record.properties, "collision");
        if (collision && collision->propValue == "mesh")
            scene.loadCollisionChild(entity, false, CONVEX_HULL_SHAPE);
    }
    entity->setPosition(record.position[0], record.position[1], record.position[2]);
    entity->setRotationQuat(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]);
    entity->rebuildTransformMatrix();
}

bool SceneFile::save(Scene& scene, const String& fileName)
{
    ReplacingFile replacing(fileName);
    if (!replacing.isOpen()) {
        Logger::logForGame("Error opening scene file %s for writing: %s\n", fileName.c_str(), std::strerror(errno));
        return false;
    }
    OSFILE* opened = replacing.file();
    SceneFile writer(opened);
    for (const Color* color : {&scene.clearColor, &scene.ambientColor}) {
        writer.writeDouble(color->r);
        writer.writeDouble(color->g);
        writer.writeDouble(color->b);
    }
    writer.writeU8(scene.hasLightmaps ? 1 : 0);
    // The count has to equal the number of records the two loops below write, because the reader
    // goes by it alone.
    writer.writeU32(static_cast<uint32_t>(scene.staticGeometry.size() + scene.customEntities.size()));
    bool written = true;
    for (SceneMesh* sceneMesh : scene.staticGeometry) {
        writer.writePlacement(sceneMesh);
        writer.writeU32(RECORD_MESH);
        if (scene.hasLightmaps)
            writer.writeU32(static_cast<uint32_t>(sceneMesh->lightmapIndex));
        Material* material = sceneMesh->getMaterial();
        writer.writeText(material ? material->getName() : String());
        const Color& color = sceneMesh->color;
        for (double component : {color.r, color.g, color.b, color.a})
            writer.writeDouble(component);
        // saveToFile stands on the left of && so that it still runs for later meshes after one
        // failed; swapped, it would be skipped.
        written = sceneMesh->getMesh()->saveToFile(opened) && written;
        writer.writeProperties(sceneMesh);
    }
    for (SceneEntity* custom : scene.customEntities) {
        writer.writePlacement(custom);
        writer.writeU32(RECORD_CUSTOM);
        writer.writeText(custom->custEntityType);
        writer.writeProperties(custom);
    }
    if (written ? replacing.commit() : replacing.abandon())
        return true;
    Logger::logForGame("Error writing scene file %s: %s\n", fileName.c_str(),
        errno ? std::strerror(errno) : "a mesh of it cannot be saved");
    return false;
}

uint32_t SceneFile::bytesLeft() const
{
    // A failed tell or length, or a position past the end, counts as nothing left; without the
    // check the subtraction could turn into a huge unsigned number. Length 100 and position 60
    // give 40.
    const int32_t position = OSBasics::tell(file);
    if (length < 0 || position < 0 || position > length)
        return 0;
    return static_cast<uint32_t>(length - position);
}

bool SceneFile::readBytes(void* destination, size_t count)
{
    // Zero bytes succeed without a read, as an empty string needs. Otherwise the block is read as
    // one item, so a result of 1 means all of it arrived.
    return count == 0 || (count <= bytesLeft() && OSBasics::read(destination, count, 1, file) == 1);
}

bool SceneFile::readDouble(double& value)
{
    unsigned char bytes[8];
    value = 0;
    if (!readBytes(bytes, sizeof bytes))
        return false;
    // Going through an integer makes the result independent of the machine's byte order; memcpy
    // then moves the bits without breaking aliasing rules.
    const uint64_t bits = readLittleEndian<uint64_t>(bytes);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool SceneFile::readDoubles(double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!readDouble(values[i]))
            return false;
    }
    return true;
}

bool SceneFile::readU8(uint8_t& value)
{
    value = 0;
    return readBytes(&value, 1);
}

bool SceneFile::readU32(uint32_t& value)
{
    unsigned char bytes[4];
    value = 0;
    if (!readBytes(bytes, sizeof bytes))
        return false;
    value = readLittleEndian<uint32_t>(bytes);
    return true;
}

bool SceneFile::readText(String& text)
{
    uint32_t count = 0;
    char bytes[MAX_STRING_BYTES];
    if (!readU32(count) || count > MAX_STRING_BYTES || !readBytes(bytes, count))
        return false;
    // The text ends at the first zero byte, though all counted bytes are consumed: a count of 5
    // over a, b, 0, c, d gives ab. The buffer has no terminator of its own, so the search is
    // bounded by count.
    text = String(bytes, strnlen(bytes, count));
    return true;
}

void SceneFile::writeBytes(const void* source, size_t count)
{
    if (count > 0)
        OSBasics::write(source, count, 1, file);
}

void SceneFile::writeDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    // Lowest byte first: 1.0 has the bits 0x3FF0000000000000 and is written as six zero bytes,
    // then F0 and 3F.
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
    writeBytes(bytes, sizeof bytes);
}

void SceneFile::writeU8(uint8_t value)
{
    writeBytes(&value, 1);
}

void SceneFile::writeU32(uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    writeBytes(bytes, sizeof bytes);
}

void SceneFile::writeText(const String& text)
{
    // A text of 2000 bytes is written as the count 1023 and its first 1023 bytes, which keeps it
    // within what readText accepts; no terminator follows.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(text.size(), MAX_STRING_BYTES));
    if (count < text.size())
        Logger::logForGame("Scene file string cut to %u bytes\n", MAX_STRING_BYTES);
    writeU32(count);
    writeBytes(text.c_str(), count);
}

void SceneFile::writePlacement(SceneEntity* entity)
{
    const Vector3 position = entity->getPosition();
    const Quaternion rotation = entity->getRotationQuat();
    for (double value : {position.x, position.y, position.z, rotation.w, rotation.x, rotation.y, rotation.z})
        writeDouble(value);
}

void SceneFile::writeProperties(const SceneEntity* entity)
{
    const std::vector<EntityProp>& properties = entity->getEntityProps();
    // The count goes first because readProperties sizes its vector from it before reading the
    // pairs.
    writeU32(static_cast<uint32_t>(properties.size()));
    for (const EntityProp& property : properties) {
        writeText(property.propName);
        writeText(property.propValue);
    }
}

} // namespace Korvid
