#pragma once

#include "KorvObjectLife.h"

namespace Korvid {

class Mesh;

// Kinds of per-vertex stream a mesh caches for client-side vertex arrays.
enum RenderDataArrayType {
    RENDER_ARRAY_POSITIONS = 0,
    RENDER_ARRAY_COLORS = 1,
    RENDER_ARRAY_NORMALS = 2,
    RENDER_ARRAY_TEXCOORDS = 3,
    RENDER_ARRAY_TANGENTS = 4,
};

// One vertex attribute stream of a mesh as a flat block of 32-bit floats. The record
// owns its block (taken from malloc) and frees it when deleted.
struct RenderDataArray : ObjectLife {
    explicit RenderDataArray(int type);
    ~RenderDataArray();
    RenderDataArray(const RenderDataArray&) = delete;
    RenderDataArray& operator=(const RenderDataArray&) = delete;

    // Floats per vertex for a stream type: 3, 4, 3, 2, 3 for types 0 to 4, else 0.
    static int floatsPerVertex(int type);

    // Replaces the block with this stream's values for every vertex of the mesh, in
    // polygon order; `count` becomes the vertex count for the position stream, 0 for
    // the others. Types without a stream leave the record empty.
    void fillFromMesh(const Mesh& mesh);

    int arrayType;
    int size;
    float* arrayData = nullptr;
    int count = 0;
};

} // namespace Korvid
