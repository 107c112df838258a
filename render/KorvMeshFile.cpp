// The mesh file: little-endian, with no magic number or lengths. A mesh type, a face
// count, then each face's vertex records: four per face for quad meshes, three for
// triangle meshes and one for every other type. A vertex record holds position,
// normal, colour and texture coordinate as 32-bit floats, then its bone pairs.
#include "KorvByteReader.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvReplacingFile.h"
#include "OSBasics.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace Korvid {

namespace {

// Twelve 32-bit floats and the 32-bit bone count: 12 * 4 + 4 = 52. This is the smallest size of a
// record, as the bone pairs come on top.
constexpr size_t VERTEX_RECORD_BYTES = 52;
// A 32-bit bone ID and a 32-bit float weight.
constexpr size_t BONE_PAIR_BYTES = 8;

// Any type value other than quads and triangles, unknown or negative ones included, counts as one
// record per face. Reader and writer both depend on this, so changing it changes the file format.
unsigned int recordsPerFace(int meshType)
{
    if (meshType == MESH_QUADS)
        return 4;
    if (meshType == MESH_TRIANGLES)
        return 3;
    return 1;
}

class ByteWriter {
public:
    void u32(uint32_t value)
    {
        // Shifting out the low byte first gives little-endian output whatever the machine's own
        // byte order: 0x01020304 is written as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(double value)
    {
        // Values are doubles in memory but floats in the file, so one like 0.1 comes back slightly
        // changed.
        float narrowed = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &narrowed, sizeof bits);
        u32(bits);
    }

    std::string bytes;
};

// The field order must match readVertex exactly, since the file has no tags to tell fields apart.
// The rest normal is not stored; the reader sets it from the normal.
void writeVertex(ByteWriter& out, const Vertex& vertex)
{
    out.f32(vertex.x);
    out.f32(vertex.y);
    out.f32(vertex.z);
    out.f32(vertex.normal.x);
    out.f32(vertex.normal.y);
    out.f32(vertex.normal.z);
    out.f32(vertex.vertexColor.r);
    out.f32(vertex.vertexColor.g);
    out.f32(vertex.vertexColor.b);
    out.f32(vertex.vertexColor.a);
    out.f32(vertex.texCoord.x);
    out.f32(vertex.texCoord.y);
    out.u32(static_cast<uint32_t>(vertex.boneAssignments.size()));
    for (const auto& assignment : vertex.boneAssignments) {
        out.u32(assignment->boneID);
        out.f32(assignment->weight);
    }
}

// Divides each weight by the weights' sum; weights that sum to 0 stay as they are.
void divideWeightsBySum(Vertex& vertex)
{
    double sum = 0;
    for (const auto& assignment : vertex.boneAssignments)
        sum += assignment->weight;
    if (sum == 0)
        return;
    for (auto& assignment : vertex.boneAssignments)
        assignment->weight /= sum;
}

std::unique_ptr<Vertex> readVertex(ByteReader& in)
{
    double values[12];
    for (double& value : values) {
        if (!in.f32(value))
            return nullptr;
    }
    uint32_t boneCount;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 20 bytes
    // left at most 2 pairs fit, so a count of 3 is refused before any are read.
    if (!in.u32(boneCount) || boneCount > in.remaining() / BONE_PAIR_BYTES)
        return nullptr;

    auto vertex = std::make_unique<Vertex>(values[0], values[1], values[2]);
    vertex->normal = Vector3(values[3], values[4], values[5]);
    vertex->restNormal = vertex->normal;
    vertex->vertexColor = Color(values[6], values[7], values[8], values[9]);
    vertex->texCoord = Vector2(values[10], values[11]);
    for (uint32_t i = 0; i < boneCount; ++i) {
        uint32_t boneID = 0;
        double weight = 0;
        // The count check above guarantees the bytes for each pair, so these two results need no
        // test.
        in.u32(boneID);
        in.f32(weight);
        vertex->addBoneAssignment(boneID, weight);
    }
    divideWeightsBySum(*vertex);
    return vertex;
}

// Reads a whole mesh or nothing: counts that the bytes left cannot hold are corrupt.
bool readMesh(ByteReader& in, int32_t& meshType, std::vector<std::unique_ptr<Polygon>>& faces)
{
    uint32_t faceCount;
    if (!in.i32(meshType) || !in.u32(faceCount))
        return false;
    unsigned int perFace = recordsPerFace(meshType);
    // Bounds the count before the reserve below, so a corrupt one cannot ask for a huge
    // allocation. A triangle takes at least 3 * 52 = 156 bytes, so 400 bytes left allow 2 faces.
    // Bone pairs need extra room, which is why readVertex can still fail later.
    if (faceCount > in.remaining() / (perFace * VERTEX_RECORD_BYTES))
        return false;

    faces.reserve(faceCount);
    for (uint32_t face = 0; face < faceCount; ++face) {
        auto polygon = std::make_unique<Polygon>();
        for (unsigned int record = 0; record < perFace; ++record) {
            std::unique_ptr<Vertex> vertex = readVertex(in);
            // Faces read so far stay in the caller's vector, which must be dropped on false.
            if (!vertex)
                return false;
            polygon->addVertex(vertex.release());
        }
        faces.push_back(std::move(polygon));
    }
    return true;
}

// The bytes from the file's position to its end, and that position.
bool readRest(OSFILE* file, std::string& bytes, int32_t& start)
{
    start = OSBasics::tell(file);
    // Measures the rest by going to the end of the file (origin 2) and back to the start position
    // (origin 0).
    OSBasics::seek(file, 0, 2);
    int32_t end = OSBasics::tell(file);
    OSBasics::seek(file, start, 0);
    // A negative position means that tell failed.
    if (start < 0 || end < start)
        return false;
    bytes.resize(static_cast<size_t>(end - start));
    // Reads the rest as one item, so the result is 1 only if every byte arrived. With nothing left
    // the read is skipped and counts as success; readMesh then rejects the empty data.
    return bytes.empty() || OSBasics::read(&bytes[0], bytes.size(), 1, file) == 1;
}

} // namespace

std::string Mesh::meshFileProblem() const
{
    unsigned int perFace = recordsPerFace(meshType);
    // With one record per face each vertex is stored as its own face, so polygons of any size fit.
    if (perFace == 1)
        return {};
    for (const auto& polygon : polygons) {
        if (polygon->getVertexCount() != perFace)
            return "a mesh of type " + std::to_string(meshType) + " with a face of "
                + std::to_string(polygon->getVertexCount()) + " vertices";
    }
    return {};
}

bool Mesh::saveToFile(OSFILE* file) const
{
    const std::string problem = meshFileProblem();
    if (!problem.empty()) {
        Logger::log("Cannot save %s\n", problem.c_str());
        return false;
    }
    // A line strip mesh with polygons of 5 and 3 vertices is written as 8 faces and loads as 8
    // polygons of one vertex each.
    bool onePerFace = recordsPerFace(meshType) == 1;
    ByteWriter out;
    out.i32(meshType);
    // Every type but quads and triangles stores one vertex per face, so the vertices
    // of a polygon become faces of their own and read back in the same order.
    out.u32(onePerFace ? getVertexCount() : getPolygonCount());
    for (const auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
            writeVertex(out, *polygon->getVertex(i));
    }
    // The mesh is built in memory and written in one call. With an item size of 1 the result
    // counts bytes, so a short write shows up as a smaller number.
    return OSBasics::write(out.bytes.data(), 1, out.bytes.size(), file) == out.bytes.size();
}

bool Mesh::saveToFile(const String& path) const
{
    // Checked before ReplacingFile is created, so a mesh that cannot be stored never gets as far
    // as the file, and the message can name the path.
    const std::string problem = meshFileProblem();
    if (!problem.empty()) {
        Logger::logForGame("Cannot save %s to %s\n", problem.c_str(), path.c_str());
        return false;
    }
    ReplacingFile file(path);
    if (!file.isOpen()) {
        Logger::logForGame("Error opening mesh file for saving: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Only a complete write reaches commit; a failed one goes to abandon.
    if (saveToFile(file.file()) ? file.commit() : file.abandon())
        return true;
    Logger::logForGame("Error writing mesh file %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Parses into local variables first, and the mesh changes only after readMesh has accepted
// everything. That is what keeps a corrupt file from leaving half a mesh.
bool Mesh::loadFromFile(OSFILE* file)
{
    std::string bytes;
    int32_t start;
    if (!readRest(file, bytes, start)) {
        Logger::log("Error reading mesh file: cannot read its data\n");
        return false;
    }

    ByteReader in(bytes);
    int32_t loadedType;
    std::vector<std::unique_ptr<Polygon>> faces;
    if (!readMesh(in, loadedType, faces)) {
        OSBasics::seek(file, start, 0);
        Logger::log("Error reading mesh file: truncated or corrupt data\n");
        return false;
    }
    // readRest took in everything up to the end of the file, so the position is set to just behind
    // this mesh, where the caller can read on.
    OSBasics::seek(file, start + static_cast<int32_t>(in.consumed()), 0);

    // The file's type then applies to the whole mesh, including polygons it held before.
    meshType = loadedType;
    for (auto& face : faces)
        polygons.push_back(std::move(face));
    // The file holds no tangents, so they are computed here.
    for (auto& polygon : polygons)
        polygon->calculateTangent();
    dirtyVertexStreams();
    return true;
}

// Appends like loadFromFile: call clearMesh first to replace the current polygons. The file is
// closed whether or not the load worked.
bool Mesh::loadMesh(const String& path)
{
    OSFILE* file = OSBasics::open(path, "rb");
    if (!file) {
        Logger::log("Error opening mesh file %s", path.c_str());
        return false;
    }
    bool loaded = loadFromFile(file);
    OSBasics::close(file);
    dirtyVertexStreams();
    return loaded;
}

} // namespace Korvid
