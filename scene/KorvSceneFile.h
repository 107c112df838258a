#pragma once

#include "KorvEntity.h"
#include "KorvString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvid {

class OSFILE;
class Scene;
class SceneEntity;

// The scene file: little-endian doubles, bytes and 32-bit counts without gaps. A header of
// clear colour, ambient colour, lightmap flag and record count; then records of placement,
// kind and kind body (static mesh 0, default camera 2, custom entity 3; any other kind has
// no body). Strings are a byte count and at most MAX_STRING_BYTES bytes.
//
// Reading checks every value against the bytes left and every string against the limit,
// and builds the records apart from the scene, which takes them only when the whole file
// has been read.
class SceneFile {
public:
    static constexpr uint32_t MAX_STRING_BYTES = 1023;
    enum RecordKind : uint32_t { RECORD_MESH = 0, RECORD_CAMERA = 2, RECORD_CUSTOM = 3 };

    explicit SceneFile(OSFILE* file);
    ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // The scene's operations of the same names.
    static void load(Scene& scene, const String& fileName);
    static bool save(Scene& scene, const String& fileName);

    // Each read sets its value and says whether the file held it whole; a string longer
    // than the limit, or text after its first zero byte, is not returned.
    bool readDouble(double& value);
    bool readDoubles(double* values, int count);
    bool readU8(uint8_t& value);
    bool readU32(uint32_t& value);
    bool readText(String& text);
    void writeDouble(double value);
    void writeU8(uint8_t value);
    void writeU32(uint32_t value);
    void writeText(const String& text);
    void writePlacement(SceneEntity* entity);

private:
    // One record as read: placement, kind, the entity it made (null for the camera and
    // for kinds without a body) and its properties.
    struct Record;

    // The colours and the lightmap flag, kept for the commit, and the record count.
    bool readHeader(uint32_t& count);
    bool readRecord(Record& record);
    bool readMeshBody(Record& record);
    bool readProperties(std::vector<EntityProp>& properties);
    // Bytes between the file's position and its end; 0 when it cannot be told.
    uint32_t bytesLeft() const;
    bool readBytes(void* destination, size_t count);
    void writeBytes(const void* source, size_t count);
    void writeProperties(const SceneEntity* entity);
    // Hands the records to the scene in file order.
    void commit(Scene& scene);
    void applyRecord(Scene& scene, Record& record);

    OSFILE* file;
    int32_t length = -1;
    double clear[3] = {};
    double ambient[3] = {};
    bool lightmaps = false;
    std::vector<std::unique_ptr<Record>> records;
};

} // namespace Korvid
