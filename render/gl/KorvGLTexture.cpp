/*
 * Keeps a GL texture object in step with the pixels held by the base class. The pixel constructor
 * turns the pixel type into GL format values and uploads at once; the size-only constructor makes
 * no GL object and waits for setGLInfo. An upload runs through recreateFromImageData, which makes
 * a name, binds it and sets the wrap mode, then uploadPixels, which works on that binding.
 * Deletion and upload both check for a current GL context first and leave GL alone without one.
 */
#include "KorvGLTexture.h"

#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvPlatform.h"
#include "KorvRenderer.h"

#include <GL/glew.h>

namespace Korvid {

namespace {

struct GLPixelFormat {
    GLenum format;
    GLenum internalFormat;
    GLenum pixelType;
};

// Type 0 is RGB bytes and type 2 is RGBA floats stored as 16-bit floats; any other value, 1
// included, is taken as RGBA bytes.
GLPixelFormat glFormatForPixelType(int pixelType)
{
    switch (pixelType) {
    case 0:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case 2:
        return {GL_RGBA, GL_RGBA16F_ARB, GL_FLOAT};
    default:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

double rendererAnisotropyAmount()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    return renderer ? renderer->getAnisotropyAmount() : 0;
}

void applyAnisotropy(double amount)
{
    if (amount > 0)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(amount));
}

void setFilters(GLint magnification, GLint minification)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
}

} // namespace

OpenGLTexture::OpenGLTexture(unsigned int width, unsigned int height, const char* pixels, bool clamp,
    bool createMipmaps, int filteringMode, int pixelType)
    : Texture(width, height, pixels, clamp, createMipmaps, pixelType)
    , filteringMode(filteringMode)
{
    GLPixelFormat formats = glFormatForPixelType(pixelType);
    glFormat = formats.format;
    glInternalFormat = formats.internalFormat;
    glPixelType = formats.pixelType;
    // Comes last because uploadPixels reads the three format fields; glTextureLoaded is still
    // false here, so no old texture is deleted.
    recreateFromImageData();
}

OpenGLTexture::OpenGLTexture(unsigned int width, unsigned int height)
    : Texture(width, height, nullptr, true, true, 1)
    , glFormat(GL_RGBA)
    , glInternalFormat(GL_RGBA)
    , glPixelType(GL_UNSIGNED_BYTE)
    , filteringMode(TEXTURE_FILTER_LINEAR)
{
}

OpenGLTexture::~OpenGLTexture()
{
    deleteGLObjects();
}

void OpenGLTexture::deleteGLObjects()
{
    // The objects of a context that is gone went with it.
    if (!wglGetCurrentContext())
        return;
    if (textureID != 0) {
        GLuint name = textureID;
        glDeleteTextures(1, &name);
    }
    if (ownsFrameBuffer && frameBufferID != NO_FRAMEBUFFER && glDeleteFramebuffersEXT) {
        GLuint name = frameBufferID;
        glDeleteFramebuffersEXT(1, &name);
    }
}

void OpenGLTexture::setTextureData(char*) {}

void OpenGLTexture::setGLInfo(uint32_t textureID, uint32_t frameBufferID, bool ownsFrameBuffer)
{
    this->textureID = textureID;
    this->frameBufferID = frameBufferID;
    this->ownsFrameBuffer = ownsFrameBuffer;
}

void OpenGLTexture::recreateFromImageData()
{
    if (!wglGetCurrentContext()) {
        Logger::log("Texture of %u x %u not uploaded: no GL context\n", width, height);
        return;
    }
    double anisotropyAmount = rendererAnisotropyAmount();
    if (glTextureLoaded) {
        GLuint oldName = textureID;
        glDeleteTextures(1, &oldName);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    textureID = name;
    glBindTexture(GL_TEXTURE_2D, name);

    GLint wrap = clamp ? GL_CLAMP : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Without pixels the texture object exists but has no image; it still counts as loaded, so the
    // next call deletes it.
    if (textureData)
        uploadPixels(anisotropyAmount);
    glTextureLoaded = true;
}

void OpenGLTexture::uploadPixels(double anisotropyAmount)
{
    GLsizei glWidth = static_cast<GLsizei>(width);
    GLsizei glHeight = static_cast<GLsizei>(height);
    // Rows follow each other without padding. With GL's default alignment of 4, an RGB row 3
    // pixels wide (9 bytes) would be read as 12 and the later rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    switch (filteringMode) {
    case TEXTURE_FILTER_NEAREST:
        // GL's default minification filter wants mipmaps and would leave the texture incomplete;
        // createMipmaps has no say in this mode.
        setFilters(GL_NEAREST, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, glInternalFormat, glWidth, glHeight, 0, glFormat, glPixelType, textureData);
        break;
    case TEXTURE_FILTER_LINEAR:
        applyAnisotropy(anisotropyAmount);
        setFilters(GL_LINEAR, createMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        // GL makes each smaller level from the one above it, whatever the sides: of our pixels
        // only the image itself is read.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, createMipmaps ? GL_TRUE : GL_FALSE);
        // GL builds the smaller levels when level 0 is uploaded, so the mipmap flag has to be set
        // before this call.
        glTexImage2D(GL_TEXTURE_2D, 0, glInternalFormat, glWidth, glHeight, 0, glFormat, glPixelType, textureData);
        break;
    default:
        // Any other mode leaves the texture object without an image.
        break;
    }
}

} // namespace Korvid
