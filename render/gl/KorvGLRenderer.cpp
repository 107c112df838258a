/*
 * Draws through fixed-function OpenGL and the extensions that GLEW loads, turning most calls into
 * GL state changes at once. A frame runs from BeginRender to EndRender; in between, callers set
 * matrices, apply a material and then either push arrays and call drawArrays or draw a vertex
 * buffer. Much of the state lives in GL itself, while members mirror what later calls need, such
 * as the current texture, the ortho flag, the scene projection used for picking and the
 * framebuffer texture drawn into. A GL context must be current, and initOSSpecific has to load the
 * entry points before extension calls can work.
 */
#include "KorvGLRenderer.h"

#include "KorvFixedShader.h"
#include "KorvGLCubemap.h"
#include "KorvGLTexture.h"
#include "KorvGLVertexBuffer.h"
#include "KorvImage.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvModule.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace Korvid {

namespace {

// Render targets larger than this are clamped even where GL allows more, so a size
// from a content file cannot make the zeroed pixel copy and the GL storage huge.
constexpr int RENDER_TARGET_SIZE_LIMIT = 4096;
// Stands in when GL reports no maximum texture size, as happens without a current context.
constexpr int RENDER_TARGET_SIZE_WITHOUT_CONTEXT = 1024;
// Index of the generic vertex attribute that carries tangents in both draw paths; a shader has to
// read its tangents from this index.
constexpr GLuint TANGENT_ATTRIBUTE = 6;

// The side comes as a long long so that an unsigned value above INT_MAX still counts as large and
// ends at the limit instead of turning negative. Zero and negative sides become 1.
int clampRenderTargetSide(long long side, int limit)
{
    return static_cast<int>(std::clamp<long long>(side, 1, limit));
}

// GL takes window coordinates as ints; scripts give doubles, which may lie anywhere. A span
// reaching beyond this distance from the origin, far outside any window, is cut there: what it
// covers of the window stays, and its start and length fit an int.
constexpr double WINDOW_SPAN_LIMIT = 1 << 29;

// A window coordinate truncated toward zero, held within the int range; NaN gives 0.
GLint windowCoordinate(double value)
{
    // NaN needs its own test: std::clamp would hand it through, and converting it to an int is
    // undefined.
    return std::isnan(value) ? 0 : static_cast<GLint>(std::clamp<double>(value, INT_MIN, INT_MAX));
}

// The start and length of the span [start, start + length) as GL takes them.
std::pair<GLint, GLint> windowSpan(double start, double length)
{
    const double end = start + length;
    // Both ends are clamped and the length is taken from them, so the visible part keeps its
    // place. A start of -2^30 with length 2^30 + 100 ends at 100; it becomes start -2^29 with
    // length 2^29 + 100, which still ends at 100. The length can reach 2^30 at most. A NaN fails
    // both comparisons and is turned into 0 by windowCoordinate.
    if (std::abs(start) > WINDOW_SPAN_LIMIT || std::abs(end) > WINDOW_SPAN_LIMIT) {
        start = std::clamp(start, -WINDOW_SPAN_LIMIT, WINDOW_SPAN_LIMIT);
        length = std::clamp(end, -WINDOW_SPAN_LIMIT, WINDOW_SPAN_LIMIT) - start;
    }
    return {windowCoordinate(start), windowCoordinate(length)};
}

// A linearly filtered texture of the given storage, attached to the bound framebuffer.
GLuint attachNewTexture(
    GLenum attachment, int width, int height, GLenum wrap, GLint internalFormat, GLenum format, GLenum type)
{
    // The target framebuffer must be bound before the call. The caller owns the returned name and
    // has to delete it or hand it to an object that does.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A depth lookup then returns the depth in red, green and blue alike, so a shader can read any
    // of the three.
    if (attachment == GL_DEPTH_ATTACHMENT_EXT)
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    // The null pointer allocates storage without filling it, so the contents are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, texture, 0);
    return texture;
}

void logFramebufferStatus(const char* attachmentName)
{
    // Checks whichever framebuffer is bound now, with the attachments it has so far. The result
    // goes to the log and nowhere else.
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    Logger::log("%s fbo generation %s\n", attachmentName, complete ? "successful" : "failed");
}

void loadMatrix(const Matrix4& matrix)
{
    // GL reads the sixteen doubles column by column, so m[0] becomes the first column and a
    // translation sits in m[3]. The matrix replaces the top of the stack that glMatrixMode
    // selected last.
    glLoadMatrixd(&matrix.m[0][0]);
}

Matrix4 readMatrix(GLenum which)
{
    Matrix4 matrix;
    glGetDoublev(which, &matrix.m[0][0]);
    return matrix;
}

void setClearColorFrom(const Color& color)
{
    glClearColor(static_cast<GLfloat>(color.r), static_cast<GLfloat>(color.g), static_cast<GLfloat>(color.b),
        static_cast<GLfloat>(color.a));
}

void setCapability(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

OpenGLRenderer::OpenGLRenderer()
    : nearPlane(0.1f)
{
    // Gives projectRayFrom2DCoordinate a projection to work with until setPerspectiveMode stores
    // the scene's own.
    Matrix4 identity;
    std::copy(&identity.m[0][0], &identity.m[0][0] + 16, sceneProjectionMatrix);
}

OpenGLRenderer::~OpenGLRenderer() = default;

bool OpenGLRenderer::haveFramebuffers()
{
    // GLEW's entry points are function pointers that stay null when the driver does not offer
    // them, so testing them tells what this context can do.
    return glBindFramebufferEXT && glGenFramebuffersEXT && glFramebufferTexture2DEXT && glCheckFramebufferStatusEXT;
}

bool OpenGLRenderer::haveBuffers()
{
    return glBindBufferARB && glVertexAttribPointer && glEnableVertexAttribArrayARB && glDisableVertexAttribArrayARB;
}

int OpenGLRenderer::getMaxTextureSize()
{
    GLint textureSize = 0;
    // Without a context GL leaves the variable at 0, which is taken as unknown and answered by the
    // base class.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    return textureSize > 0 ? textureSize : Renderer::getMaxTextureSize();
}

int OpenGLRenderer::getMaxRenderTargetSize()
{
    GLint textureSize = 0;
    GLint renderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    if (GLEW_EXT_framebuffer_object)
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderbufferSize);
    // The smallest limit wins: a texture limit of 16384 with a renderbuffer limit of 8192 is cut
    // to 4096, while a texture limit of 2048 stays 2048.
    int limit = textureSize > 0 ? textureSize : RENDER_TARGET_SIZE_WITHOUT_CONTEXT;
    if (renderbufferSize > 0)
        limit = std::min(limit, static_cast<int>(renderbufferSize));
    return std::min(limit, RENDER_TARGET_SIZE_LIMIT);
}

// Frame and viewport

void OpenGLRenderer::applyPerspective(double aspect)
{
    // Leaves the projection stack selected, so callers must switch back to GL_MODELVIEW before
    // they touch object transforms. gluPerspective takes fov as the vertical angle in degrees.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, aspect, nearPlane, farPlane);
}

// Besides the sizes, this sets the default blending, depth function, line width and shading, so it
// overrides what other methods chose for these before. setClippingPlanes goes through here as
// well.
void OpenGLRenderer::Resize(int width, int height)
{
    xRes = width;
    yRes = height;
    viewportWidth = width;
    viewportHeight = height;
    setClearColorFrom(clearColor);
    glClearDepth(1);
    // A zero height (a minimised window) would give an infinite aspect.
    applyPerspective(height > 0 ? static_cast<double>(width) / height : 1.0);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLineWidth(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

// Rebuilds projection, viewport and scissor box from the stored viewport size, for instance after
// drawing into a target of another size. Unlike Resize it leaves blending and depth state alone.
void OpenGLRenderer::resetViewport()
{
    float width = static_cast<float>(viewportWidth);
    float height = static_cast<float>(viewportHeight);
    applyPerspective(height > 0 ? width / height : 1.0f);
    glViewport(0, 0, static_cast<GLsizei>(viewportWidth), static_cast<GLsizei>(viewportHeight));
    glScissor(0, 0, static_cast<GLsizei>(viewportWidth), static_cast<GLsizei>(viewportHeight));
    glMatrixMode(GL_MODELVIEW);
}

void OpenGLRenderer::setClippingPlanes(double nearPlane, double farPlane)
{
    this->nearPlane = nearPlane;
    this->farPlane = farPlane;
    // The planes reach GL through the projection matrix, which Resize rebuilds from them.
    Resize(xRes, yRes);
}

void OpenGLRenderer::BeginRender()
{
    if (doClearBuffer) {
        setClearColorFrom(clearColor);
        // GL limits a clear to the scissor box while scissoring is on, and clears depth only while
        // depth writes are enabled. A pass that changes either has to restore it before the next
        // frame.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glLoadIdentity();
    // Forces the next setTexture to bind, even if GL's binding was changed by other code between
    // frames.
    currentTexture = nullptr;
}

void OpenGLRenderer::EndRender()
{
    // Reading pixels back makes the CPU wait for the GPU, so frames without a request skip it.
    if (screenImageRequests.empty())
        return;
    // The window's own draw buffer: the back one of a double-buffered window, which a
    // swap may leave undefined, so it is read before the swap.
    GLint drawn = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawn);
    std::unique_ptr<Image> image(readScreen(static_cast<GLenum>(drawn)));
    std::vector<ScreenImageHandler> requests;
    // Swapping first lets a handler ask for another image: its request lands in the emptied list
    // and waits for the next EndRender instead of growing the vector that the loop walks.
    requests.swap(screenImageRequests);
    // The handlers share one image, which is freed when this method returns. A handler that needs
    // it for longer must copy it.
    for (ScreenImageHandler& handler : requests)
        handler(image.get());
}

void OpenGLRenderer::clearScreen()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OpenGLRenderer::clearBuffer(bool colorBuffer, bool depthBuffer)
{
    GLbitfield mask = (colorBuffer ? GL_COLOR_BUFFER_BIT : 0) | (depthBuffer ? GL_DEPTH_BUFFER_BIT : 0);
    if (mask)
        glClear(mask);
}

void OpenGLRenderer::drawToColorBuffer(bool enabled)
{
    // With GL_NONE depth is still written while no colour is, which suits a depth-only pass.
    glDrawBuffer(enabled ? GL_BACK : GL_NONE);
}

// Projections and matrices

void OpenGLRenderer::setOrthoMode(double xSize, double ySize, bool centered)
{
    // A size of 0 stands for the window's size on that axis.
    if (xSize == 0)
        xSize = xRes;
    if (ySize == 0)
        ySize = yRes;
    setBlendingMode(BLEND_NORMAL);
    // The projection is pushed and set on entry to ortho mode only. A second call before
    // setPerspectiveMode keeps the first size and just resets the modelview matrix, so one push is
    // matched by one pop.
    if (!orthoMode) {
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glDisable(GL_CULL_FACE);
        glPushMatrix();
        glLoadIdentity();
        // Bottom and top are swapped in both forms, so y grows downward as in window coordinates.
        // The centred form puts the origin in the middle, the other at the top left corner.
        if (centered)
            glOrtho(-xSize / 2, xSize / 2, ySize / 2, -ySize / 2, -1, 1);
        else
            glOrtho(0, xSize, ySize, 0, -1, 1);
        orthoMode = true;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OpenGLRenderer::_setOrthoMode(double sizeX, double sizeY)
{
    orthoSizeX = sizeX;
    orthoSizeY = sizeY;
    // Shares the flag with setOrthoMode, so whichever of the two runs first decides the projection
    // until setPerspectiveMode. This form has y growing upward, takes depths from -farPlane to
    // farPlane and leaves culling and lighting as they are.
    if (!orthoMode) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-sizeX / 2, sizeX / 2, -sizeY / 2, sizeY / 2, -farPlane, farPlane);
        orthoMode = true;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OpenGLRenderer::setPerspectiveMode()
{
    setBlendingMode(BLEND_NORMAL);
    // Undoes either ortho method by popping the projection it pushed. Depth test and culling are
    // switched on regardless of their state before ortho mode.
    if (orthoMode) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        orthoMode = false;
    }
    glLoadIdentity();
    // Read after the pop, so this is the scene's projection. Picking uses this copy because an
    // ortho projection may be loaded by the time it runs.
    glGetDoublev(GL_PROJECTION_MATRIX, sceneProjectionMatrix);
    currentTexture = nullptr;
}

void OpenGLRenderer::loadIdentity()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OpenGLRenderer::pushMatrix()
{
    glPushMatrix();
}

void OpenGLRenderer::popMatrix()
{
    glPopMatrix();
}

void OpenGLRenderer::multModelviewMatrix(Matrix4 matrix)
{
    // GL multiplies on the right, so a vertex goes through this matrix first and then through what
    // the stack already held. Callers therefore apply parents before children.
    glMultMatrixd(&matrix.m[0][0]);
}

void OpenGLRenderer::setModelviewMatrix(Matrix4 matrix)
{
    loadMatrix(matrix);
}

Matrix4 OpenGLRenderer::getModelviewMatrix()
{
    return readMatrix(GL_MODELVIEW_MATRIX);
}

Matrix4 OpenGLRenderer::getProjectionMatrix()
{
    return readMatrix(GL_PROJECTION_MATRIX);
}

void OpenGLRenderer::translate2D(double x, double y)
{
    glTranslated(x, y, 0);
}

void OpenGLRenderer::rotate2D(double angle)
{
    // GL takes the angle in degrees.
    glRotated(angle, 0, 0, 1);
}

void OpenGLRenderer::scale2D(Vector2* scale)
{
    glScaled(scale->x, scale->y, 1);
}

void OpenGLRenderer::translate3D(Vector3* position)
{
    glTranslated(position->x, position->y, position->z);
}

void OpenGLRenderer::translate3D(double x, double y, double z)
{
    glTranslated(x, y, z);
}

void OpenGLRenderer::scale3D(Vector3* scale)
{
    glScaled(scale->x, scale->y, scale->z);
}

void OpenGLRenderer::setVertexColor(double r, double g, double b, double a)
{
    glColor4d(r, g, b, a);
}

// Fixed state switches

void OpenGLRenderer::enableBackfaceCulling(bool enabled)
{
    setCapability(GL_CULL_FACE, enabled);
}

void OpenGLRenderer::enableDepthTest(bool enabled)
{
    setCapability(GL_DEPTH_TEST, enabled);
}

void OpenGLRenderer::enableDepthWrite(bool enabled)
{
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void OpenGLRenderer::setLineSmooth(bool enabled)
{
    setCapability(GL_LINE_SMOOTH, enabled);
}

void OpenGLRenderer::setLineSize(double lineSize)
{
    glLineWidth(static_cast<GLfloat>(lineSize));
}

void OpenGLRenderer::enableAlphaTest(bool enabled)
{
    if (enabled) {
        // Fragments with an alpha of 0.01 or less are dropped before they write depth, so the
        // clear parts of a texture do not hide what is drawn behind them later.
        glAlphaFunc(GL_GREATER, 0.01f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void OpenGLRenderer::cullFrontFaces(bool enabled)
{
    // Chooses which side is culled; whether culling happens at all is up to enableBackfaceCulling.
    glCullFace(enabled ? GL_FRONT : GL_BACK);
    cullingFrontFaces = enabled;
}

void OpenGLRenderer::enableScissor(bool enabled)
{
    setCapability(GL_SCISSOR_TEST, enabled);
    Renderer::enableScissor(enabled);
}

void OpenGLRenderer::setScissorBox(Rectangle box)
{
    const auto [x, width] = windowSpan(box.x, box.w);
    // The box is measured from the top of the window, GL measures from the bottom. With yRes 600,
    // a box at y 10 with height 100 starts at 600 - 10 - 100 = 490.
    const auto [y, height] = windowSpan(yRes - box.y - box.h, box.h);
    glScissor(x, y, width, height);
    Renderer::setScissorBox(box);
}

void OpenGLRenderer::enableLighting(bool enabled)
{
    // Makes no GL call, unlike the switches around it: this records the choice and nothing more.
    lightingEnabled = enabled;
}

void OpenGLRenderer::enableFog(bool enabled)
{
    if (enabled) {
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
        setClearColorFrom(clearColor);
    }
}

void OpenGLRenderer::setFogProperties(int fogMode, Color color, double density, double start, double end)
{
    // Modes other than the two exponential ones count as linear. GL uses the density for the
    // exponential modes and start and end for the linear one, so setting all of them is harmless.
    GLint mode = fogMode == FOG_EXPONENTIAL ? GL_EXP : fogMode == FOG_EXPONENTIAL_SQUARED ? GL_EXP2 : GL_LINEAR;
    glFogi(GL_FOG_MODE, mode);
    GLfloat fogColor[4] = {static_cast<GLfloat>(color.r), static_cast<GLfloat>(color.g), static_cast<GLfloat>(color.b),
        static_cast<GLfloat>(color.a)};
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(density));
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, static_cast<GLfloat>(start));
    glFogf(GL_FOG_END, static_cast<GLfloat>(end));
}

void OpenGLRenderer::setBlendingMode(int blendingMode)
{
    switch (blendingMode) {
    case BLEND_ADDITIVE:
        // Adds the source, scaled by its alpha, to what is there, so overlapping draws brighten
        // and their order does not matter.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BLEND_MULTIPLY:
        // Source times target is counted twice, giving 2 * source * target: a source of 0.5 leaves
        // the target as it is, darker values darken it and white doubles it.
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    case BLEND_PREMULTIPLIED:
        // The colours already contain their alpha, so scaling the source by it again would darken
        // soft edges.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_DESTINATION_COLOR:
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
    glEnable(GL_BLEND);
}

// Applies one pass of a material: a fixed-function pass binds its diffuse texture, a
// module pass goes to the shader module that created its shader. The module is looked up
// once and remembered by the material, and the pass is applied as soon as it is found,
// so a material's first draw already uses its shader.
void OpenGLRenderer::applyMaterial(Material* material, ShaderBinding* localOptions, unsigned int shaderIndex)
{
    Shader* shader = material ? material->getShader(shaderIndex) : nullptr;
    // A null material, an index without a shader or disabled shaders all lead to untextured
    // drawing with the blending mode left as it was.
    if (!shader || !shadersEnabled) {
        setTexture(nullptr);
        return;
    }
    if (shader->getType() == Shader::FIXED_SHADER) {
        // The cast gives null for a missing binding or one of another kind, and the pass is then
        // drawn untextured.
        auto* binding = dynamic_cast<FixedShaderBinding*>(material->getShaderBinding(shaderIndex));
        setTexture(binding ? binding->getDiffuseTexture() : nullptr);
    } else if (shader->getType() == Shader::MODULE_SHADER) {
        currentMaterial = material;
        if (!material->shaderModule)
            material->shaderModule = moduleHolding(shader);
        if (material->shaderModule) {
            material->shaderModule->applyShaderMaterial(this, material, localOptions, shaderIndex);
            // Tells clearShader which module to call when the pass is over.
            currentShaderModule = material->shaderModule;
        }
    }
    // Comes after the module has run, so the material's mode wins over any blending set while its
    // shader was applied.
    setBlendingMode(material->blendingMode);
}

KorvidShaderModule* OpenGLRenderer::moduleHolding(const Shader* shader) const
{
    KorvidShaderModule* holder = nullptr;
    // The loop does not stop at the first match: if several modules hold the shader, the last one
    // in the list is returned.
    for (KorvidShaderModule* module : shaderModules)
        if (module->holdsShader(shader))
            holder = module;
    return holder;
}

void OpenGLRenderer::clearShader()
{
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    // Ends with unit 3 active where multitexturing exists; setTexture selects unit 0 again before
    // it binds. Without glActiveTexture there is a single unit, and the loop just disables it
    // repeatedly.
    for (GLenum unit = 0; unit < 4; unit++) {
        if (glActiveTexture)
            glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    if (currentShaderModule) {
        currentShaderModule->clearShader();
        currentShaderModule = nullptr;
    }
    currentMaterial = nullptr;
}

void OpenGLRenderer::setDepthFunction(int depthFunction)
{
    // Other values leave the depth function unchanged.
    if (depthFunction == DEPTH_GREATER)
        glDepthFunc(GL_GREATER);
    else if (depthFunction == DEPTH_LESS_OR_EQUAL)
        glDepthFunc(GL_LEQUAL);
}

// Textures and render targets

void OpenGLRenderer::setTexture(Texture* texture)
{
    // Null switches texturing off but keeps currentTexture, because GL's binding is not touched:
    // asking for the same texture afterwards needs no new bind.
    if (!texture) {
        if (glActiveTexture)
            glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        return;
    }
    if (renderMode != RENDER_NORMAL) {
        glDisable(GL_TEXTURE_2D);
        currentTexture = texture;
        return;
    }
    if (glActiveTexture)
        glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // A texture that is already current is not bound again; BeginRender and setPerspectiveMode
    // reset currentTexture to force a bind. The unchecked cast requires a texture made by this
    // renderer.
    if (texture != currentTexture)
        glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
    currentTexture = texture;
}

Texture* OpenGLRenderer::createTexture(
    unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType)
{
    // A refused size yields null, so callers must check the result.
    if (!acceptsTextureSize(width, height))
        return nullptr;
    return new OpenGLTexture(width, height, pixels, clamp, createMipmaps, textureFilteringMode, pixelType);
}

Made<Texture> OpenGLRenderer::createFramebufferTexture(unsigned int width, unsigned int height)
{
    const int limit = getMaxRenderTargetSize();
    return new OpenGLTexture(clampRenderTargetSide(width, limit), clampRenderTargetSide(height, limit));
}

Made<Cubemap> OpenGLRenderer::createCubemap(
    Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5)
{
    return new OpenGLCubemap(t0, t1, t2, t3, t4, t5);
}

void OpenGLRenderer::destroyTexture(Texture* texture)
{
    // Must be forgotten before the delete: a new texture could be allocated at the same address,
    // look current to setTexture and miss its bind.
    if (texture == currentTexture)
        currentTexture = nullptr;
    delete texture;
}

void OpenGLRenderer::createRenderTextures(
    Texture** colorOut, Texture** depthOut, int width, int height, bool floatingPoint)
{
    // The output pointers are not written on this path, so callers should set them to null
    // beforehand.
    if (!haveFramebuffers()) {
        Logger::log("Render targets need framebuffer objects, which this GL context lacks\n");
        return;
    }
    const int limit = getMaxRenderTargetSize();
    width = clampRenderTargetSide(width, limit);
    height = clampRenderTargetSide(height, limit);

    GLuint frameBuffer = 0;
    glGenFramebuffersEXT(1, &frameBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);

    // Created even when just depth is wanted, because with GL's default draw buffer a framebuffer
    // without a colour image counts as incomplete.
    const GLuint colorTexture = attachNewTexture(GL_COLOR_ATTACHMENT0_EXT, width, height, GL_CLAMP_TO_EDGE,
        floatingPoint ? GL_RGBA16F_ARB : GL_RGBA, GL_RGBA, floatingPoint ? GL_FLOAT : GL_UNSIGNED_BYTE);
    logFramebufferStatus("color");

    // The colour texture owns the framebuffer; without one the depth texture does.
    if (colorOut) {
        OpenGLTexture* color = new OpenGLTexture(width, height);
        color->setGLInfo(colorTexture, frameBuffer, true);
        *colorOut = color;
    }

    if (depthOut) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
        // Lookups outside the depth map return the border colour instead of repeating the depth at
        // its edge.
        const GLuint depthTexture = attachNewTexture(GL_DEPTH_ATTACHMENT_EXT, width, height, GL_CLAMP_TO_BORDER,
            floatingPoint ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT,
            floatingPoint ? GL_FLOAT : GL_UNSIGNED_BYTE);
        logFramebufferStatus("depth");
        OpenGLTexture* depth = new OpenGLTexture(width, height);
        depth->setGLInfo(depthTexture, frameBuffer, colorOut == nullptr);
        *depthOut = depth;
    }

    // Drawing goes back to the window, whatever framebuffer was bound on entry.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Nobody holds the colour texture's name when it is not handed out. Deleting the
    // name now, with the framebuffer unbound, keeps the storage attached until the
    // framebuffer goes; a target handed out no texture at all frees the framebuffer too.
    if (!colorOut)
        glDeleteTextures(1, &colorTexture);
    // Runs after the unbind above and covers the one case in which no texture object was given the
    // framebuffer to own.
    if (!colorOut && !depthOut)
        glDeleteFramebuffersEXT(1, &frameBuffer);
}

void OpenGLRenderer::bindFrameBuffer(unsigned int name)
{
    // Name 0 is the window itself. Without the extension the window is the sole target, so there
    // is nothing to switch.
    if (glBindFramebufferEXT)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
}

void OpenGLRenderer::bindFrameBufferTexture(Texture* texture)
{
    // Remembers one target back, so a pass can render into a second target and return. After three
    // binds in a row the second is remembered and the first forgotten.
    if (currentFrameBufferTexture)
        previousFrameBufferTexture = currentFrameBufferTexture;
    uint32_t frameBuffer = static_cast<OpenGLTexture*>(texture)->getFrameBufferID();
    // A texture from createFramebufferTexture has no framebuffer to draw into.
    if (frameBuffer != OpenGLTexture::NO_FRAMEBUFFER) {
        bindFrameBuffer(frameBuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    currentFrameBufferTexture = texture;
}

void OpenGLRenderer::unbindFramebuffers()
{
    bindFrameBuffer(0);
    currentFrameBufferTexture = nullptr;
    // Returns from a nested target to the one before it. The remembered target is emptied
    // afterwards, so the next call ends at the window.
    if (previousFrameBufferTexture) {
        bindFrameBufferTexture(previousFrameBufferTexture);
        previousFrameBufferTexture = nullptr;
    }
}

Made<Image> OpenGLRenderer::renderScreenToImage()
{
    // The front buffer holds the frame last shown, whereas requestScreenImage delivers the one
    // that the next EndRender completes.
    return readScreen(GL_FRONT);
}

void OpenGLRenderer::requestScreenImage(ScreenImageHandler handler)
{
    screenImageRequests.push_back(std::move(handler));
}

Image* OpenGLRenderer::readScreen(unsigned int buffer) const
{
    int width = std::max(xRes, 0);
    int height = std::max(yRes, 0);
    // Widening before the multiplication keeps large windows from overflowing an int. A window
    // with a zero or negative side gives an empty vector, for which the read below is skipped.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glReadBuffer(static_cast<GLenum>(buffer));
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and the vector's
    // size is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (!pixels.empty())
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL delivers the bottom row first, and the rows are passed on in that order.
    return new Image(pixels.data(), width, height, Image::IMAGE_RGBA);
}

// Vertex data

Made<RenderDataArray> OpenGLRenderer::createRenderDataArray(int arrayType)
{
    return new RenderDataArray(arrayType);
}

Made<RenderDataArray> OpenGLRenderer::createRenderDataArrayForMesh(Mesh* mesh, int arrayType)
{
    return buildRenderDataArrayForMesh(mesh, arrayType);
}

void OpenGLRenderer::setRenderArrayData(RenderDataArray*, double*) {}

void OpenGLRenderer::pushRenderDataArray(RenderDataArray* array)
{
    // A buffer left bound by a vertex-buffer draw would capture the client pointers.
    if (glBindBufferARB)
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    // GL stores the pointers and reads the data when drawing, so the array must stay alive and
    // unchanged until drawArrays has run.
    switch (array->arrayType) {
    case RENDER_ARRAY_POSITIONS:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(array->size, GL_FLOAT, 0, array->arrayData);
        // Only positions set the count. The other arrays pushed for the same draw must have at
        // least as many entries, or GL reads past their end.
        verticesToDraw = array->count;
        break;
    case RENDER_ARRAY_COLORS:
        glColorPointer(array->size, GL_FLOAT, 0, array->arrayData);
        glEnableClientState(GL_COLOR_ARRAY);
        break;
    case RENDER_ARRAY_NORMALS:
        glEnableClientState(GL_NORMAL_ARRAY);
        // Takes no size argument: GL fixes normals at three components.
        glNormalPointer(GL_FLOAT, 0, array->arrayData);
        break;
    case RENDER_ARRAY_TEXCOORDS:
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(array->size, GL_FLOAT, 0, array->arrayData);
        break;
    case RENDER_ARRAY_TANGENTS:
        if (haveBuffers()) {
            glEnableVertexAttribArrayARB(TANGENT_ATTRIBUTE);
            glVertexAttribPointer(TANGENT_ATTRIBUTE, array->size, GL_FLOAT, GL_FALSE, 0, array->arrayData);
        }
        break;
    default:
        break;
    }
}

// Quads and fans keep their own primitive in normal mode alone; wireframe turns them into line
// loops and any further mode into triangles. Lines and points look the same in each mode, and
// unknown types count as triangles.
unsigned int OpenGLRenderer::primitiveForMeshType(int meshType) const
{
    bool wireframe = renderMode == RENDER_WIREFRAME;
    bool normal = renderMode == RENDER_NORMAL;
    switch (meshType) {
    case MESH_QUADS:
        return normal ? GL_QUADS : wireframe ? GL_LINE_LOOP : GL_TRIANGLES;
    case MESH_TRIANGLES:
        return wireframe ? GL_LINE_LOOP : GL_TRIANGLES;
    case MESH_TRIANGLE_FAN:
        return normal ? GL_TRIANGLE_FAN : wireframe ? GL_LINE_LOOP : GL_TRIANGLES;
    case MESH_LINES:
        return GL_LINES;
    case MESH_POINTS:
        return GL_POINTS;
    case MESH_LINE_STRIP:
        return GL_LINE_STRIP;
    case MESH_LINE_LOOP:
        return GL_LINE_LOOP;
    default:
        return GL_TRIANGLES;
    }
}

void OpenGLRenderer::drawArrays(int meshType)
{
    if (verticesToDraw > 0)
        glDrawArrays(primitiveForMeshType(meshType), 0, verticesToDraw);
    // Pushed arrays last for one draw. With the count at 0, a call without new positions draws
    // nothing.
    verticesToDraw = 0;
    // An array left enabled would make the next draw read through an old pointer, whose data may
    // be gone by then.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (glDisableVertexAttribArrayARB)
        glDisableVertexAttribArrayARB(TANGENT_ATTRIBUTE);
}

void OpenGLRenderer::createVertexBufferForMesh(Mesh* mesh)
{
    mesh->setVertexBuffer(new OpenGLVertexBuffer(mesh));
}

void OpenGLRenderer::drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer)
{
    OpenGLVertexBuffer* glBuffer = dynamic_cast<OpenGLVertexBuffer*>(buffer);
    // A null buffer or one of another renderer ends here, as does a context without buffer
    // objects.
    if (!glBuffer || !haveBuffers())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (enableColorBuffer) {
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getColorBufferID());
        // With a buffer bound, the null pointer means offset 0 inside it. GL ties the array to the
        // buffer bound at the moment of the pointer call, so each bind has to come directly before
        // its own pointer call. The data is tightly packed floats, four for each colour.
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getVertexBufferID());
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getNormalBufferID());
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getTextCoordBufferID());
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, glBuffer->getTangentBufferID());
    glEnableVertexAttribArrayARB(TANGENT_ATTRIBUTE);
    glVertexAttribPointer(TANGENT_ATTRIBUTE, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    if (glBuffer->getVertexCount() > 0)
        glDrawArrays(primitiveForMeshType(glBuffer->meshType), 0, glBuffer->getVertexCount());

    // The tangent buffer stays bound; pushRenderDataArray unbinds it before it sets client
    // pointers.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (enableColorBuffer)
        glDisableClientState(GL_COLOR_ARRAY);
    glDisableVertexAttribArrayARB(TANGENT_ATTRIBUTE);
}

void OpenGLRenderer::drawScreenQuad(double width, double height)
{
    setOrthoMode(0, 0, false);
    // Maps the size to -1..1 across the viewport: a width of 400 in a viewport of 800 gives 400 /
    // 800 * 2 - 1 = 0, the middle, and the full 800 gives 1.
    GLfloat w = static_cast<GLfloat>(width / viewportWidth * 2 - 1);
    GLfloat h = static_cast<GLfloat>(height / viewportHeight * 2 - 1);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, h);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(w, -1);
    glTexCoord2f(1, 1);
    glVertex2f(w, h);
    glEnd();
    // Pops the projection that setOrthoMode pushed above.
    setPerspectiveMode();
}

// Picking

Vector3 OpenGLRenderer::projectRayFrom2DCoordinate(double x, double y)
{
    // The inverse of the camera's transform takes world points into camera space, so the results
    // below are in world space and do not depend on the modelview matrix loaded now.
    Matrix4 view = cameraMatrix.inverse();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Callers count y from the top of the window, gluUnProject from the bottom.
    double windowY = yRes - y;
    Vector3 nearPoint;
    Vector3 farPoint;
    // Window depth 0 lies on the near plane and 1 on the far plane, so the two points span the ray
    // under the given coordinate.
    gluUnProject(
        x, windowY, 0, &view.m[0][0], sceneProjectionMatrix, viewport, &nearPoint.x, &nearPoint.y, &nearPoint.z);
    gluUnProject(x, windowY, 1, &view.m[0][0], sceneProjectionMatrix, viewport, &farPoint.x, &farPoint.y, &farPoint.z);
    Vector3 direction = farPoint - nearPoint;
    direction.Normalize();
    return direction;
}

Vector3 OpenGLRenderer::Unproject(double x, double y)
{
    // Unlike projectRayFrom2DCoordinate this uses the matrices loaded in GL, so it must be called
    // while those of the drawn scene are in place. The result is in the space that the modelview
    // matrix maps from.
    Matrix4 modelview = getModelviewMatrix();
    Matrix4 projection = getProjectionMatrix();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat windowX = static_cast<GLfloat>(x);
    GLfloat windowY = static_cast<GLfloat>(viewport[3] - y);
    GLfloat depth = 0;
    // Takes the depth of whatever was drawn at that pixel, so the point lies on the visible
    // surface; where nothing was drawn, the cleared depth of 1 puts it on the far plane.
    glReadPixels(windowCoordinate(x), windowCoordinate(windowY), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    Vector3 point;
    gluUnProject(
        windowX, windowY, depth, &modelview.m[0][0], &projection.m[0][0], viewport, &point.x, &point.y, &point.z);
    return point;
}

} // namespace Korvid

namespace Korvid {

namespace {

// The extension loader's entries that the renderer and the shader module rely on.
constexpr size_t kExtensionEntryCount = 34;
using ExtensionEntries = std::array<void**, kExtensionEntryCount>;

// Holds the addresses of GLEW's pointers, not their values, so initOSSpecific can read each one
// before loading and write it back afterwards.
const ExtensionEntries& extensionEntries()
{
    // The list and kExtensionEntryCount must change together: too many entries do not compile,
    // while too few leave null addresses that initOSSpecific would dereference.
    static const ExtensionEntries entries = {
        reinterpret_cast<void**>(&__glewActiveTexture),
        reinterpret_cast<void**>(&__glewMultiTexCoord2f),
        reinterpret_cast<void**>(&__glewMultiTexCoord3f),
        reinterpret_cast<void**>(&__glewBindBufferARB),
        reinterpret_cast<void**>(&__glewDeleteBuffersARB),
        reinterpret_cast<void**>(&__glewGenBuffersARB),
        reinterpret_cast<void**>(&__glewIsBufferARB),
        reinterpret_cast<void**>(&__glewBufferDataARB),
        reinterpret_cast<void**>(&__glewBufferSubDataARB),
        reinterpret_cast<void**>(&__glewGetBufferSubDataARB),
        reinterpret_cast<void**>(&__glewMapBufferARB),
        reinterpret_cast<void**>(&__glewUnmapBufferARB),
        reinterpret_cast<void**>(&__glewGetBufferParameterivARB),
        reinterpret_cast<void**>(&__glewGetBufferPointervARB),
        reinterpret_cast<void**>(&__glewVertexAttribPointer),
        reinterpret_cast<void**>(&__glewEnableVertexAttribArrayARB),
        reinterpret_cast<void**>(&__glewBindAttribLocation),
        reinterpret_cast<void**>(&__glewIsRenderbufferEXT),
        reinterpret_cast<void**>(&__glewBindRenderbufferEXT),
        reinterpret_cast<void**>(&__glewDeleteRenderbuffersEXT),
        reinterpret_cast<void**>(&__glewGenRenderbuffersEXT),
        reinterpret_cast<void**>(&__glewRenderbufferStorageEXT),
        reinterpret_cast<void**>(&__glewGetRenderbufferParameterivEXT),
        reinterpret_cast<void**>(&__glewIsFramebufferEXT),
        reinterpret_cast<void**>(&__glewBindFramebufferEXT),
        reinterpret_cast<void**>(&__glewDeleteFramebuffersEXT),
        reinterpret_cast<void**>(&__glewGenFramebuffersEXT),
        reinterpret_cast<void**>(&__glewCheckFramebufferStatusEXT),
        reinterpret_cast<void**>(&__glewFramebufferTexture1DEXT),
        reinterpret_cast<void**>(&__glewFramebufferTexture2DEXT),
        reinterpret_cast<void**>(&__glewFramebufferTexture3DEXT),
        reinterpret_cast<void**>(&__glewFramebufferRenderbufferEXT),
        reinterpret_cast<void**>(&__glewGetFramebufferAttachmentParameterivEXT),
        reinterpret_cast<void**>(&__glewGenerateMipmapEXT),
    };
    return entries;
}

} // namespace

void OpenGLRenderer::initOSSpecific()
{
    // glewInit overwrites the entries, so their values are saved first. A GL context has to be
    // current, since the lookups depend on it.
    const ExtensionEntries& entries = extensionEntries();
    std::array<void*, kExtensionEntryCount> before;
    for (size_t i = 0; i < entries.size(); i++)
        before[i] = *entries[i];

    GLenum result = glewInit();
    // A failure is logged and start-up goes on; haveFramebuffers and haveBuffers later tell which
    // features are present.
    if (result != GLEW_OK)
        Logger::log("Cannot load GL entry points: %s\n", reinterpret_cast<const char*>(glewGetErrorString(result)));

    // A lookup that finds nothing keeps the entry the loader had before.
    for (size_t i = 0; i < entries.size(); i++) {
        if (!*entries[i])
            *entries[i] = before[i];
    }
    // Resize sets a scissor box, but clipping to it starts only with enableScissor.
    glDisable(GL_SCISSOR_TEST);
}

} // namespace Korvid
