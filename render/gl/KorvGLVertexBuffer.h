#pragma once

#include "KorvVertexBuffer.h"

#include <cstdint>

namespace Korvid {

class Mesh;

// A snapshot of a mesh's vertices in five static GL buffers of 32-bit floats:
// positions (3), texture coordinates (2), normals (3), colours (4) and tangents (3).
class OpenGLVertexBuffer : public VertexBuffer {
public:
    // Needs the GL context current; leaves the array buffer binding on the colour buffer.
    explicit OpenGLVertexBuffer(Mesh* mesh);
    ~OpenGLVertexBuffer() override;

    OpenGLVertexBuffer(const OpenGLVertexBuffer&) = delete;
    OpenGLVertexBuffer& operator=(const OpenGLVertexBuffer&) = delete;

    uint32_t getVertexBufferID() const { return vertexBufferID; }
    uint32_t getTextCoordBufferID() const { return texCoordBufferID; }
    uint32_t getNormalBufferID() const { return normalBufferID; }
    uint32_t getColorBufferID() const { return colorBufferID; }
    uint32_t getTangentBufferID() const { return tangentBufferID; }

private:
    uint32_t vertexBufferID = 0;
    uint32_t texCoordBufferID = 0;
    uint32_t normalBufferID = 0;
    uint32_t colorBufferID = 0;
    uint32_t tangentBufferID = 0;
};

} // namespace Korvid
