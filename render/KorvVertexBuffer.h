#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"

namespace Korvid {

// Handle of a mesh's vertex data copied into GPU buffers; the renderer's own
// subclass holds the buffers.
class VertexBuffer : public KorvBase {
public:
    // Its end clears the script handles of it (see KorvObjectLife.h).
    static constexpr bool announcesEnd = true;

    VertexBuffer() = default;
    virtual ~VertexBuffer() { ObjectLife::ended(this); }

    int getVertexCount() const { return vertexCount; }

    int verticesPerFace = 0;
    int meshType = 0;

protected:
    int vertexCount = 0;
};

} // namespace Korvid
