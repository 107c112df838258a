/*
 * Flattens one attribute of a mesh's vertices into a tightly packed float block. The block is
 * sized once from the mesh's vertex count and then filled polygon by polygon, so that count must
 * match the sum over the polygons, and floatsPerVertex must agree with what appendValues writes.
 */
#include "KorvRenderDataArray.h"

#include "KorvMesh.h"

#include <cstdlib>

namespace Korvid {

RenderDataArray::RenderDataArray(int type)
    : arrayType(type)
    , size(floatsPerVertex(type))
{
}

RenderDataArray::~RenderDataArray()
{
    std::free(arrayData);
}

int RenderDataArray::floatsPerVertex(int type)
{
    switch (type) {
    case RENDER_ARRAY_POSITIONS:
    case RENDER_ARRAY_NORMALS:
    case RENDER_ARRAY_TANGENTS:
        return 3;
    case RENDER_ARRAY_COLORS:
        return 4;
    case RENDER_ARRAY_TEXCOORDS:
        return 2;
    default:
        return 0;
    }
}

namespace {

float* appendVector(float* out, const Vector3& value)
{
    *out++ = static_cast<float>(value.x);
    *out++ = static_cast<float>(value.y);
    *out++ = static_cast<float>(value.z);
    return out;
}

// Writes one vertex's values and returns the position after them, which the caller passes in for
// the next vertex.
float* appendValues(float* out, int type, const Polygon& polygon, const Vertex& vertex)
{
    switch (type) {
    case RENDER_ARRAY_POSITIONS:
        return appendVector(out, vertex);
    case RENDER_ARRAY_COLORS:
        *out++ = static_cast<float>(vertex.vertexColor.r);
        *out++ = static_cast<float>(vertex.vertexColor.g);
        *out++ = static_cast<float>(vertex.vertexColor.b);
        *out++ = static_cast<float>(vertex.vertexColor.a);
        return out;
    case RENDER_ARRAY_NORMALS:
        return appendVector(out, polygon.useVertexNormals ? vertex.normal : polygon.getFaceNormal());
    case RENDER_ARRAY_TEXCOORDS:
        *out++ = static_cast<float>(vertex.texCoord.x);
        *out++ = static_cast<float>(vertex.texCoord.y);
        return out;
    // Only tangents arrive here, because fillFromMesh has already turned away types without a
    // stream.
    default:
        return appendVector(out, vertex.tangent);
    }
}

} // namespace

void RenderDataArray::fillFromMesh(const Mesh& mesh)
{
    // Dropping the old block first means that both early returns below leave an empty record and
    // no dangling pointer.
    std::free(arrayData);
    arrayData = nullptr;
    count = 0;
    int floats = floatsPerVertex(arrayType);
    if (floats == 0)
        return;

    unsigned int vertexCount = mesh.getVertexCount();
    // Three vertices of a colour stream take 3 * 4 floats, 48 bytes. An empty mesh still asks for
    // room for one vertex, since malloc may return null for a size of zero and that would look
    // like a failure.
    arrayData = static_cast<float*>(std::malloc(sizeof(float) * floats * (vertexCount ? vertexCount : 1)));
    if (!arrayData)
        return;
    float* out = arrayData;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Polygon& polygon = *mesh.getPolygon(p);
        for (unsigned int v = 0; v < polygon.getVertexCount(); ++v)
            out = appendValues(out, arrayType, polygon, *polygon.getVertex(v));
    }
    if (arrayType == RENDER_ARRAY_POSITIONS)
        count = static_cast<int>(vertexCount);
}

} // namespace Korvid
