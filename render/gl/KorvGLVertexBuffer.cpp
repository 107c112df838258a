/*
 * Copies a mesh's vertex streams into GL buffers when built and deletes the buffers when
 * destroyed. Later changes to the mesh don't reach them, so a changed mesh needs a new object.
 */
#include "KorvGLVertexBuffer.h"

#include "KorvMesh.h"
#include "KorvRenderDataArray.h"

#include <GL/glew.h>

namespace Korvid {

namespace {

// Generates a buffer, binds it as the array buffer and uploads the mesh's stream of
// that type (the same floats the client arrays carry).
uint32_t uploadStream(const Mesh& mesh, int arrayType, int* vertexCount)
{
    RenderDataArray stream(arrayType);
    stream.fillFromMesh(mesh);
    if (vertexCount)
        *vertexCount = stream.count;
    GLuint name = 0;
    // GLEW leaves this pointer null where buffer objects are missing. The vertex count is already
    // stored by then, and the name 0 tells deleteBuffer there is nothing to delete.
    if (!glGenBuffersARB)
        return 0;
    glGenBuffersARB(1, &name);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    // The stream's size is in floats per vertex: 100 vertices of 3 floats take 100 * 3 * 4 = 1200
    // bytes.
    GLsizeiptrARB bytes = static_cast<GLsizeiptrARB>(mesh.getVertexCount()) * stream.size * sizeof(float);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, stream.arrayData, GL_STATIC_DRAW_ARB);
    return name;
}

void deleteBuffer(uint32_t name)
{
    if (name != 0 && glDeleteBuffersARB) {
        GLuint buffer = name;
        glDeleteBuffersARB(1, &buffer);
    }
}

} // namespace

OpenGLVertexBuffer::OpenGLVertexBuffer(Mesh* mesh)
{
    meshType = mesh->getMeshType();
    vertexBufferID = uploadStream(*mesh, RENDER_ARRAY_POSITIONS, &vertexCount);
    texCoordBufferID = uploadStream(*mesh, RENDER_ARRAY_TEXCOORDS, nullptr);
    normalBufferID = uploadStream(*mesh, RENDER_ARRAY_NORMALS, nullptr);
    tangentBufferID = uploadStream(*mesh, RENDER_ARRAY_TANGENTS, nullptr);
    colorBufferID = uploadStream(*mesh, RENDER_ARRAY_COLORS, nullptr);
}

OpenGLVertexBuffer::~OpenGLVertexBuffer()
{
    deleteBuffer(vertexBufferID);
    deleteBuffer(texCoordBufferID);
    deleteBuffer(normalBufferID);
    deleteBuffer(colorBufferID);
    deleteBuffer(tangentBufferID);
}

} // namespace Korvid
