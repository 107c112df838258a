/*
 * Gives Lua scripts access to the renderer: its state fields, drawing calls, matrices, lights and
 * textures. Most rows are generated from member pointers, but three functions are written by hand
 * because their C++ signatures do not map directly to Lua values: one takes a pixel buffer, one
 * returns its results through pointers and one returns an untyped address. Each of them gets the
 * renderer from argument 1 and checks the other arguments it needs before it calls the engine. The
 * two that create textures then mark the pushed handles as owned by the script.
 */
#include "KorvCubemap.h"
#include "KorvEngineHeld.h"
#include "KorvImage.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvModule.h"
#include "KorvPolygon.h"
#include "KorvRenderer.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "KorvTexturePixels.h"
#include "KorvVertexBuffer.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Shared first step of the handwritten functions: argument 1 has to be a Renderer handle. With
// that handle at index 1, the method's own arguments begin at index 2.
Renderer* rendererAt(lua_State* L)
{
    return fromWord<Renderer>(checkHandle(L, 1, &scriptClass<Renderer>)->word);
}

// The texture copies width x height pixels of the pixel type from the buffer: it must hold
// that many bytes (nil gives a zero-filled texture). Nobody keeps it: it is the script's.
int createTexture(lua_State* L)
{
    Renderer* self = rendererAt(L);
    // The pixel type is optional. lua_isnumber is false for an absent argument and for nil, so
    // both give IMAGE_RGBA; it is true for a string that converts to a number.
    int pixelType = lua_isnumber(L, 7) ? argument<int>(L, 7) : Image::IMAGE_RGBA;
    // Covers indexes 2 to 4: width, height and buffer. The pixel type has to be settled first
    // because the required length depends on it: at p bytes per pixel, a 4 x 2 texture needs 8p
    // bytes.
    TexturePixels pixels = checkTexturePixels(L, 2, pixelType);
    checkArgument<bool>(L, 5);
    checkArgument<bool>(L, 6);
    // Everything is captured by value, so the size, buffer and type used for the call are the ones
    // that were checked above.
    return guarded(L, [=](lua_State* L) {
        const int results = pushResult(L,
            self->createTexture(
                pixels.width, pixels.height, pixels.data(), argument<bool>(L, 5), argument<bool>(L, 6), pixelType));
        // Works on the handle that pushResult has just pushed, so nothing may be pushed between
        // the two calls. Without it the handle would be a borrowed one and nobody would free the
        // texture.
        Detail::ownResult<Texture*>(L);
        return results;
    });
}

// The renderer stores the two new textures in places of this function; the script receives
// them as a table {colour, depth} of handles it owns. Indexes 2 and 3 are not read.
int createRenderTextures(lua_State* L)
{
    Renderer* self = rendererAt(L);
    // Indexes 2 and 3 stand where the C++ method has its two output pointers. A script still has
    // to fill them, with nil for example, so that the two ints land on 4 and 5 and the bool on 6.
    checkArgument<int>(L, 4);
    checkArgument<int>(L, 5);
    checkArgument<bool>(L, 6);
    return guarded(L, [self](lua_State* L) {
        // Both start as null so that a place the renderer does not write holds nullptr and not an
        // indeterminate pointer.
        Texture* color = nullptr;
        Texture* depth = nullptr;
        self->createRenderTextures(&color, &depth, argument<int>(L, 4), argument<int>(L, 5), argument<bool>(L, 6));
        // The order here is the order in the script's table: colour first, depth second.
        std::vector<Texture*> textures{color, depth};
        const int results = pushResult(L, textures);
        // The type has to match what was pushed: a vector, so that ownership goes to the handles
        // inside the table.
        Detail::ownResult<std::vector<Texture*>>(L);
        return results;
    });
}

// "ambient_color" gives a Color handle of the renderer's ambient colour; other names nil.
int dataPointerForName(lua_State* L)
{
    Renderer* self = rendererAt(L);
    checkArgument<String>(L, 2);
    void* place = self->getDataPointerForName(argument<String>(L, 2));
    // The engine returns a bare void* that says nothing about its type. Comparing it with the
    // address of ambientColor is what proves that it points to a Color; any other address, null
    // included, becomes nil.
    if (place != &self->ambientColor) {
        lua_pushnil(L);
        return 1;
    }
    // The handle points at the colour inside the renderer and not at a copy, so it is a view that
    // must not delete it, and it has meaning only while the renderer exists.
    pushView(L, toWord(&self->ambientColor), &scriptClass<Color>, 1);
    return 1;
}

// Default arguments are not part of a C++ function's type, so a call through a member pointer
// needs every argument, and the rows have to supply the defaults. Indexes count from zero without
// the renderer: setClearColor(r, 0.2, 0.3, 0.4) runs with 1.0 as its fourth value.
constexpr auto clearColorDefaults = defaults(optional<3>(1.0));
// All three arguments may be left out, so a script can call setOrthoMode with the renderer alone
// and get 0.0, 0.0 and false.
constexpr auto orthoDefaults = defaults(optional<0>(0.0), optional<1>(0.0), optional<2>(false));
// Only the eighth and ninth arguments may be left out; the first seven have no default.
constexpr auto polygonTestDefaults = defaults(optional<7>(false), optional<8>(nullptr));

} // namespace

// There is no constructor row, so this table gives scripts no way to create a Renderer.
// setClearColor and translate3D name a signature through overload, because a member pointer to an
// overloaded name is ambiguous without one. The double underscore in Renderer__setOrthoMode is the
// usual prefix followed by the method name _setOrthoMode, which is a different method from
// setOrthoMode and has no defaults here. As with the emitters, Renderer_set_exposureLevel writes
// the field while Renderer_setExposureLevel calls the method.
const luaL_Reg rendererRows[] = {
    {"Renderer_get_ambientColor", get<&Renderer::ambientColor>},
    {"Renderer_set_ambientColor", set<&Renderer::ambientColor>},
    {"Renderer_get_clearColor", get<&Renderer::clearColor>},
    {"Renderer_set_clearColor", set<&Renderer::clearColor>},
    {"Renderer_get_exposureLevel", get<&Renderer::exposureLevel>},
    {"Renderer_set_exposureLevel", set<&Renderer::exposureLevel>},
    {"Renderer_get_cameraPosition", get<&Renderer::cameraPosition>},
    {"Renderer_set_cameraPosition", set<&Renderer::cameraPosition>},
    {"Renderer_get_doClearBuffer", get<&Renderer::doClearBuffer>},
    {"Renderer_set_doClearBuffer", set<&Renderer::doClearBuffer>},
    {"Renderer_Resize", method<&Renderer::Resize>},
    {"Renderer_BeginRender", method<&Renderer::BeginRender>},
    {"Renderer_EndRender", method<&Renderer::EndRender>},
    {"Renderer_createCubemap", method<&Renderer::createCubemap>},
    {"Renderer_createTexture", createTexture},
    {"Renderer_destroyTexture", method<&Renderer::destroyTexture>},
    {"Renderer_createRenderTextures", createRenderTextures},
    {"Renderer_createFramebufferTexture", method<&Renderer::createFramebufferTexture>},
    {"Renderer_bindFrameBufferTexture", method<&Renderer::bindFrameBufferTexture>},
    {"Renderer_unbindFramebuffers", method<&Renderer::unbindFramebuffers>},
    {"Renderer_renderScreenToImage", method<&Renderer::renderScreenToImage>},
    {"Renderer_setFOV", method<&Renderer::setFOV>},
    {"Renderer_setViewportSize", method<&Renderer::setViewportSize>},
    {"Renderer_setViewportSizeAndFOV", method<&Renderer::setViewportSizeAndFOV>},
    {"Renderer_resetViewport", method<&Renderer::resetViewport>},
    {"Renderer_loadIdentity", method<&Renderer::loadIdentity>},
    {"Renderer_setOrthoMode", method<&Renderer::setOrthoMode, orthoDefaults>},
    {"Renderer__setOrthoMode", method<&Renderer::_setOrthoMode>},
    {"Renderer_setPerspectiveMode", method<&Renderer::setPerspectiveMode>},
    {"Renderer_setTexture", method<&Renderer::setTexture>},
    {"Renderer_enableBackfaceCulling", method<&Renderer::enableBackfaceCulling>},
    {"Renderer_setClearColor",
        method<overload<void(double, double, double, double)>(&Renderer::setClearColor), clearColorDefaults>},
    {"Renderer_setAmbientColor", method<&Renderer::setAmbientColor>},
    {"Renderer_clearScreen", method<&Renderer::clearScreen>},
    {"Renderer_translate2D", method<&Renderer::translate2D>},
    {"Renderer_rotate2D", method<&Renderer::rotate2D>},
    {"Renderer_scale2D", method<&Renderer::scale2D>},
    {"Renderer_setVertexColor", method<&Renderer::setVertexColor>},
    {"Renderer_pushDataArrayForMesh", method<&Renderer::pushDataArrayForMesh>},
    {"Renderer_pushRenderDataArray", method<&Renderer::pushRenderDataArray>},
    {"Renderer_createRenderDataArrayForMesh", method<&Renderer::createRenderDataArrayForMesh>},
    {"Renderer_createRenderDataArray", method<&Renderer::createRenderDataArray>},
    {"Renderer_setRenderArrayData", method<&Renderer::setRenderArrayData>},
    {"Renderer_drawArrays", method<&Renderer::drawArrays>},
    {"Renderer_translate3D", method<overload<void(Vector3*)>(&Renderer::translate3D)>},
    {"Renderer_scale3D", method<&Renderer::scale3D>},
    {"Renderer_pushMatrix", method<&Renderer::pushMatrix>},
    {"Renderer_popMatrix", method<&Renderer::popMatrix>},
    {"Renderer_setLineSmooth", method<&Renderer::setLineSmooth>},
    {"Renderer_setLineSize", method<&Renderer::setLineSize>},
    {"Renderer_enableLighting", method<&Renderer::enableLighting>},
    {"Renderer_enableFog", method<&Renderer::enableFog>},
    {"Renderer_setFogProperties", method<&Renderer::setFogProperties>},
    {"Renderer_multModelviewMatrix", method<&Renderer::multModelviewMatrix>},
    {"Renderer_setModelviewMatrix", method<&Renderer::setModelviewMatrix>},
    {"Renderer_setCurrentModelMatrix", method<&Renderer::setCurrentModelMatrix>},
    {"Renderer_getCurrentModelMatrix", method<&Renderer::getCurrentModelMatrix>},
    {"Renderer_setBlendingMode", method<&Renderer::setBlendingMode>},
    {"Renderer_applyMaterial", method<&Renderer::applyMaterial>},
    {"Renderer_clearShader", method<&Renderer::clearShader>},
    {"Renderer_setDepthFunction", method<&Renderer::setDepthFunction>},
    {"Renderer_createVertexBufferForMesh", method<&Renderer::createVertexBufferForMesh>},
    {"Renderer_drawVertexBuffer", method<&Renderer::drawVertexBuffer>},
    {"Renderer_setRenderMode", method<&Renderer::setRenderMode>},
    {"Renderer_getRenderMode", method<&Renderer::getRenderMode>},
    {"Renderer_enableDepthTest", method<&Renderer::enableDepthTest>},
    {"Renderer_enableDepthWrite", method<&Renderer::enableDepthWrite>},
    {"Renderer_billboardMatrix", method<&Renderer::billboardMatrix>},
    {"Renderer_billboardMatrixWithScale", method<&Renderer::billboardMatrixWithScale>},
    {"Renderer_setTextureFilteringMode", method<&Renderer::setTextureFilteringMode>},
    {"Renderer_setClippingPlanes", method<&Renderer::setClippingPlanes>},
    {"Renderer_enableAlphaTest", method<&Renderer::enableAlphaTest>},
    {"Renderer_clearBuffer", method<&Renderer::clearBuffer>},
    {"Renderer_drawToColorBuffer", method<&Renderer::drawToColorBuffer>},
    {"Renderer_getCameraMatrix", method<&Renderer::getCameraMatrix>},
    {"Renderer_setCameraMatrix", method<&Renderer::setCameraMatrix>},
    {"Renderer_setCameraPosition", method<&Renderer::setCameraPosition>},
    {"Renderer_drawScreenQuad", method<&Renderer::drawScreenQuad>},
    {"Renderer_getXRes", method<&Renderer::getXRes>},
    {"Renderer_getYRes", method<&Renderer::getYRes>},
    {"Renderer_isScissorEnabled", method<&Renderer::isScissorEnabled>},
    {"Renderer_enableScissor", method<&Renderer::enableScissor>},
    {"Renderer_setScissorBox", method<&Renderer::setScissorBox>},
    {"Renderer_getScissorBox", method<&Renderer::getScissorBox>},
    {"Renderer_setAnisotropyAmount", method<&Renderer::setAnisotropyAmount>},
    {"Renderer_getAnisotropyAmount", method<&Renderer::getAnisotropyAmount>},
    {"Renderer_cullFrontFaces", method<&Renderer::cullFrontFaces>},
    {"Renderer_clearLights", method<&Renderer::clearLights>},
    {"Renderer_addLight", method<&Renderer::addLight>},
    {"Renderer_setExposureLevel", method<&Renderer::setExposureLevel>},
    {"Renderer_rayTriangleIntersect", method<&Renderer::rayTriangleIntersect>},
    {"Renderer_projectRayFrom2DCoordinate", method<&Renderer::projectRayFrom2DCoordinate>},
    {"Renderer_enableShaders", method<&Renderer::enableShaders>},
    {"Renderer_getViewportWidth", method<&Renderer::getViewportWidth>},
    {"Renderer_getViewportHeight", method<&Renderer::getViewportHeight>},
    {"Renderer_getDataPointerForName", dataPointerForName},
    {"Renderer_setRendererShaderParams", method<&Renderer::setRendererShaderParams>},
    {"Renderer_initOSSpecific", method<&Renderer::initOSSpecific>},
    {"Renderer_addShaderModule", method<&Renderer::addShaderModule>},
    {"Renderer_test2DCoordinateInPolygon", method<&Renderer::test2DCoordinateInPolygon, polygonTestDefaults>},
    {"Renderer_getProjectionMatrix", method<&Renderer::getProjectionMatrix>},
    {"Renderer_getModelviewMatrix", method<&Renderer::getModelviewMatrix>},
    {"Renderer_Unproject", method<&Renderer::Unproject>},
    {"Renderer_sortLights", method<&Renderer::sortLights>},
    {"Renderer_getNumAreaLights", method<&Renderer::getNumAreaLights>},
    {"Renderer_getNumSpotLights", method<&Renderer::getNumSpotLights>},
    {"Renderer_getNumLights", method<&Renderer::getNumLights>},
    {"Renderer_getAreaLights", method<&Renderer::getAreaLights>},
    {"Renderer_getSpotLights", method<&Renderer::getSpotLights>},
    {"delete_Renderer", destroy<Renderer>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
