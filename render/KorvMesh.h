#pragma once

#include "KorvAdopted.h"
#include "KorvObjectLife.h"
#include "KorvPolygon.h"
#include "KorvRenderDataArray.h"
#include "KorvString.h"
#include "KorvVector3.h"
#include "KorvVertexBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvid {

class OSFILE;

// How the renderer joins the vertices of a mesh's polygons.
enum MeshType {
    MESH_QUADS = 0,
    MESH_TRIANGLES = 1,
    MESH_TRIANGLE_FAN = 2,
    MESH_TRIANGLE_LIST = 3,
    MESH_LINES = 4,
    MESH_POINTS = 5,
    MESH_LINE_STRIP = 6,
    MESH_LINE_LOOP = 7,
};

// The geometry of everything drawn as triangles, quads, fans, lines or points: an
// ordered list of polygons it owns, one mesh type, the cached vertex streams the
// renderer builds with their dirty flags, and an optional vertex buffer.
class Mesh : public ObjectLife {
public:
    static constexpr int RENDER_ARRAY_SLOTS = 16;

    explicit Mesh(int meshType);
    // A triangle mesh read from a mesh file; empty when the file cannot be read.
    explicit Mesh(const String& path);
    virtual ~Mesh();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Deletes the polygons, the cached streams and the vertex buffer; the dirty
    // flags and the mesh type stay.
    void clearMesh();
    // The mesh takes ownership of the polygon.
    void addPolygon(Adopted<Polygon> polygon);
    unsigned int getPolygonCount() const { return static_cast<unsigned int>(polygons.size()); }
    Polygon* getPolygon(unsigned int index) const { return polygons[index].get(); }
    unsigned int getVertexCount() const;

    int getMeshType() const { return meshType; }
    void setMeshType(int type) { meshType = type; }

    VertexBuffer* getVertexBuffer() const { return vertexBuffer.get(); }
    // The mesh takes ownership of the buffer; setting the buffer it holds keeps it.
    void setVertexBuffer(Adopted<VertexBuffer> buffer);
    bool hasVertexBuffer() const { return vertexBufferAttached; }

    // Marks one cached stream (slots 0 to 15; larger values are ignored) or all for rebuilding.
    void dirtyArray(unsigned int type);
    void dirtyArrays();
    bool isArrayDirty(unsigned int type) const { return type < RENDER_ARRAY_SLOTS && renderArrayDirty[type]; }
    RenderDataArray* getRenderArray(unsigned int type) const;
    // Replaces the cached stream of a slot (the old one is freed) and marks it clean.
    void storeRenderArray(unsigned int type, RenderDataArray* array);

    void useVertexNormals(bool flag);
    // Face normals; with `smooth`, every vertex then gets the normalised mean of the
    // face normals of all polygons with a vertex at exactly its position. `angle` has
    // no effect.
    void calculateNormals(bool smooth, double angle);
    void calculateTangents();
    // Twice the largest absolute x, y and z over all vertices.
    Vector3 calculateBBox() const;
    double getRadius() const;
    // Moves the centre of the vertices' box (which always holds the origin) to the
    // origin and returns the former centre.
    Vector3 recenterMesh();
    // Polygons, in mesh order and each once, holding a vertex at exactly the vertex's position.
    std::vector<Polygon*> getConnectedFaces(const Vertex* vertex) const;

    // Writes the mesh at the file's current position and leaves it open. Fails, writing
    // nothing, when a polygon of a quad or triangle mesh has another vertex count, and when
    // the bytes did not all reach the file.
    bool saveToFile(OSFILE* file) const;
    // Puts the mesh in place of the file (see ReplacingFile); false, the file as it was, when
    // it is not all in place, with a line naming the file and the reason in the game's log.
    bool saveToFile(const String& path) const;
    // Appends one mesh read from the file's current position, leaving the file open
    // after it. A truncated or corrupt mesh changes nothing and gives false.
    bool loadFromFile(OSFILE* file);
    bool loadMesh(const String& path);

    // Primitive builders: append the shape, then smooth the normals and compute the
    // tangents of the whole mesh. The quad builders keep the mesh type; the others set
    // triangles. Rings and segments stop at 256.
    void createPlane(double width, double depth);
    void createVPlane(double width, double height);
    void createBox(double width, double height, double depth);
    // Segment and ring counts above MAX_SEGMENTS make MAX_SEGMENTS (with a log line).
    static constexpr int MAX_SEGMENTS = 256;
    void createCone(double height, double radius, int segments);
    void createCylinder(double height, double radius, int segments, bool capped);
    void createSphere(double radius, int rings, int segments);
    void createTorus(double radius, double tubeRadius, int rings, int segments);

    bool renderArrayDirty[RENDER_ARRAY_SLOTS] = {};
    // When set, screen and scene meshes send the vertex colours.
    bool useVertexColors = false;

private:
    // Why the mesh file cannot hold the mesh ("a mesh of type 0 with a face of 3 vertices": a
    // polygon has another vertex count than the file stores per face); empty when it can.
    std::string meshFileProblem() const;
    void dirtyVertexStreams();
    void shiftVertices(const Vector3& offset);
    // Gives a built primitive its normals, tangents and the rest data that skinning starts from.
    void finishPrimitive();

    // Beside the public flags, filling their word.
    bool vertexBufferAttached = false;
    int meshType;
    std::unique_ptr<RenderDataArray> renderArrays[RENDER_ARRAY_SLOTS];
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::vector<std::unique_ptr<Polygon>> polygons;
};

} // namespace Korvid
