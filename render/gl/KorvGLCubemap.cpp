/*
 * Uploads six face textures into one GL cube-map texture on construction and deletes it on
 * destruction, so a GL context must be current at both times.
 */
#include "KorvGLCubemap.h"

#include "KorvTexture.h"

#include <GL/glew.h>

namespace Korvid {

OpenGLCubemap::OpenGLCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5)
    : Cubemap(t0, t1, t2, t3, t4, t5)
{
    // Faces and targets are paired by index: t1 at index 1 goes to negative X.
    const Texture* faces[6] = {t0, t1, t2, t3, t4, t5};
    const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
        GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

    GLuint name = 0;
    glGenTextures(1, &name);
    textureID = name;
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 6; i++) {
        // A face that is missing or not RGBA 8-bit has no bytes to give: leave it empty.
        if (!faces[i] || faces[i]->getPixelSize() != 4)
            continue;
        glTexImage2D(targets[i], 0, GL_RGBA, faces[i]->getWidth(), faces[i]->getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
            faces[i]->getTextureData());
    }
    // Clamping keeps filtering at a face's border from wrapping round to its opposite edge.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmaps, and with just level 0 uploaded the texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

OpenGLCubemap::~OpenGLCubemap()
{
    GLuint name = textureID;
    glDeleteTextures(1, &name);
}

} // namespace Korvid
