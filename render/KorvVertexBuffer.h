#pragma once

#include "KorvObjectLife.h"

namespace Korvid {

// Handle of a mesh's vertex data copied into GPU buffers; the renderer's own
// subclass holds the buffers.
class VertexBuffer : public ObjectLife {
public:
    VertexBuffer() = default;
    virtual ~VertexBuffer() = default;

    int getVertexCount() const { return vertexCount; }

    int verticesPerFace = 0;
    int meshType = 0;

protected:
    int vertexCount = 0;
};

} // namespace Korvid
