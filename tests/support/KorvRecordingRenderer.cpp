/*
 * Nearly every override passes its name to record(), which counts it and, if enabled, stores it;
 * the frame-level ones also write a line through logFrame(). Calls that change the matrix, the
 * projection mode or the size update those fields too, so later calls and tests can read them
 * back. Texture, cubemap and image requests yield nothing, whereas render data arrays are really
 * built.
 */
#include "KorvRecordingRenderer.h"

#include "KorvMesh.h"
#include "KorvTexture.h"

#include <algorithm>
#include <cstdio>

using namespace Korvid;

namespace KorvTest {

// Matches whole names only, and sees just what was stored: calls made while recordsCalls is off
// are missing here, though callsMade includes them.
int RecordingRenderer::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void RecordingRenderer::Resize(int width, int height)
{
    record("Resize");
    xRes = width;
    yRes = height;
    viewportWidth = width;
    viewportHeight = height;
    // Comes after the fields are set, so the viewport line shows the new size. One Resize
    // therefore records two names, "Resize" and then "resetViewport".
    resetViewport();
}

Made<Cubemap> RecordingRenderer::createCubemap(Texture*, Texture*, Texture*, Texture*, Texture*, Texture*)
{
    record("createCubemap");
    return nullptr;
}

void RecordingRenderer::destroyTexture(Texture* texture)
{
    record("destroyTexture");
    // A null texture still counts as a call but leaves no line in the frame log. Nothing is
    // deleted here.
    if (texture)
        logFrame("destroyTexture");
}

Texture* RecordingRenderer::createTexture(unsigned int, unsigned int, char*, bool, bool, int)
{
    record("createTexture");
    return nullptr;
}

void RecordingRenderer::createRenderTextures(Texture**, Texture**, int, int, bool)
{
    // The output pointers are left unwritten, so the caller keeps whatever they held before.
    record("createRenderTextures");
}

Made<Texture> RecordingRenderer::createFramebufferTexture(unsigned int, unsigned int)
{
    record("createFramebufferTexture");
    return nullptr;
}

void RecordingRenderer::bindFrameBufferTexture(Texture* texture)
{
    record("bindFrameBufferTexture");
    if (texture)
        logFrame("bind " + std::to_string(texture->getWidth()) + "x" + std::to_string(texture->getHeight()));
}

void RecordingRenderer::unbindFramebuffers()
{
    record("unbindFramebuffers");
    logFrame("unbind");
}

Made<Image> RecordingRenderer::renderScreenToImage()
{
    record("renderScreenToImage");
    return nullptr;
}

void RecordingRenderer::resetViewport()
{
    record("resetViewport");
    logFrame("viewport " + std::to_string(static_cast<int>(viewportWidth)) + "x"
        + std::to_string(static_cast<int>(viewportHeight)));
}

void RecordingRenderer::loadIdentity()
{
    record("loadIdentity");
    logFrame("loadIdentity");
    modelview.identity();
}

void RecordingRenderer::setOrthoMode(double xSize, double ySize, bool centered)
{
    record("setOrthoMode");
    char line[80];
    std::snprintf(line, sizeof line, "ortho %.4f %.4f%s", xSize, ySize, centered ? " centred" : "");
    logFrame(line);
    // Only the flag changes: the sizes go to the frame log and are not kept. _setOrthoMode does
    // the reverse, storing its sizes and writing no frame line.
    orthoMode = true;
}

void RecordingRenderer::_setOrthoMode(double sizeX, double sizeY)
{
    record("_setOrthoMode");
    orthoSizeX = sizeX;
    orthoSizeY = sizeY;
    orthoMode = true;
}

void RecordingRenderer::setPerspectiveMode()
{
    record("setPerspectiveMode");
    logFrame("setPerspectiveMode");
    orthoMode = false;
}

void RecordingRenderer::clearScreen()
{
    record("clearScreen");
    logFrame("clearScreen");
}

void RecordingRenderer::translate2D(double x, double y)
{
    // Recorded under the name "translate3D", so counting "translate2D" finds nothing.
    translate3D(x, y, 0);
}

void RecordingRenderer::pushRenderDataArray(RenderDataArray* array)
{
    record("pushRenderDataArray");
    // Keeps the bare pointer, so the array must still be alive when a test looks into it.
    pushedArrays.push_back(array);
}

Made<RenderDataArray> RecordingRenderer::createRenderDataArrayForMesh(Mesh* mesh, int arrayType)
{
    record("createRenderDataArrayForMesh");
    // Noted before building, so the list holds the requested types in call order.
    builtArrayTypes.push_back(arrayType);
    return buildRenderDataArrayForMesh(mesh, arrayType);
}

Made<RenderDataArray> RecordingRenderer::createRenderDataArray(int arrayType)
{
    record("createRenderDataArray");
    return new RenderDataArray(arrayType);
}

void RecordingRenderer::translate3D(Vector3* position)
{
    translate3D(position->x, position->y, position->z);
}

void RecordingRenderer::translate3D(double x, double y, double z)
{
    record("translate3D");
    Matrix4 translation;
    translation.setPosition(x, y, z);
    // The new transform goes on the left, as in multModelviewMatrix. Matrix products depend on
    // order, so swapping the sides would change the result once a rotation is involved.
    modelview = translation * modelview;
}

void RecordingRenderer::pushMatrix()
{
    record("pushMatrix");
    // Saves a copy and leaves the current matrix as it is, so drawing goes on from the same
    // transform.
    modelviewStack.push_back(modelview);
}

void RecordingRenderer::popMatrix()
{
    record("popMatrix");
    // Calling back() on an empty vector is undefined, so a pop without a matching push is recorded
    // but leaves the matrix unchanged.
    if (!modelviewStack.empty()) {
        modelview = modelviewStack.back();
        modelviewStack.pop_back();
    }
}

void RecordingRenderer::enableLighting(bool enabled)
{
    record("enableLighting");
    lightingEnabled = enabled;
}

void RecordingRenderer::multModelviewMatrix(Matrix4 matrix)
{
    record("multModelviewMatrix");
    modelview = matrix * modelview;
}

void RecordingRenderer::setModelviewMatrix(Matrix4 matrix)
{
    record("setModelviewMatrix");
    modelview = matrix;
}

void RecordingRenderer::cullFrontFaces(bool enabled)
{
    record("cullFrontFaces");
    cullingFrontFaces = enabled;
}

Vector3 RecordingRenderer::projectRayFrom2DCoordinate(double, double)
{
    record("projectRayFrom2DCoordinate");
    // The coordinates play no part: the answer is (0, 0, -1) until a test sets another ray.
    return pickingRay;
}

void RecordingRenderer::logFrame(const std::string& line)
{
    // Null unless the renderer was constructed with a log. recordsCalls has no effect here, so
    // frame lines are written even while call names are not.
    if (frameLog)
        frameLog->push_back(line);
}

} // namespace KorvTest
