/*
 * Gives Lua scripts materials, their manager, shaders and shader bindings. Most rows bind members
 * directly; the hand-written functions guard raw memory. A local parameter keeps the address of a
 * script's value, not a copy: `addLocalParam` lets `checkParamPlace` settle the kind of value,
 * stores address and kind, and has the place watched, so that `forgetPlace` clears the address
 * when the place ends. The typed accessors then go through `ofKind`, which compares the stored
 * kind with the one they read or write.
 */
#include "KorvColor.h"
#include "KorvCubemap.h"
#include "KorvEngineHeld.h"
#include "KorvFixedShader.h"
#include "KorvImage.h"
#include "KorvIndexedEntry.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvProgramParam.h"
#include "KorvReferenceWatch.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "KorvTexturePixels.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <tinyxml.h>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The texture copies width x height pixels of the pixel type from the buffer: it must hold
// that many bytes (nil gives zero bytes).
int createTexture(lua_State* L)
{
    auto* self = fromWord<MaterialManager>(checkHandle(L, 1, &scriptClass<MaterialManager>)->word);
    // Settled before the pixels are checked, because the bytes needed depend on it. lua_isnumber
    // also accepts a string such as "2"; a missing or non-numeric argument means RGBA.
    int pixelType = lua_isnumber(L, 7) ? argument<int>(L, 7) : Image::IMAGE_RGBA;
    TexturePixels pixels = checkTexturePixels(L, 2, pixelType);
    // The two flags have opposite defaults. Clamping needs a real `true`: nil, a missing argument
    // or the number 1 leaves it off.
    bool clamp = lua_type(L, 5) == LUA_TBOOLEAN && lua_toboolean(L, 5);
    // Mipmaps are left out for a real `false` alone: nil, a missing argument or the number 0 keeps
    // them on.
    bool mipmaps = lua_type(L, 6) != LUA_TBOOLEAN || lua_toboolean(L, 6);
    return guarded(L, [=](lua_State* L) {
        return pushResult(L,
            self->createTexture(static_cast<int>(pixels.width), static_cast<int>(pixels.height), pixels.data(), clamp,
                mipmaps, pixelType));
    });
}

// The kind of value a parameter's place holds, the kind declared at `kindIndex` if any: a vector
// or a colour is of its own kind, and a byte buffer of the script's own (a view of an object's
// bytes may move with them) holds the declared plain kind, a Number when none is, with room
// for it. A colour is an object, which raw bytes cannot be.
int32_t checkParamPlace(lua_State* L, int index, int kindIndex)
{
    // The declared kind is optional: nil or another non-numeric value counts as not declared and
    // raises no error here. A value that does look like a number still has to pass the int32_t
    // check.
    const bool declared = lua_isnumber(L, kindIndex);
    if (declared)
        checkArgument<int32_t>(L, kindIndex);
    const int32_t asked = declared ? argument<int32_t>(L, kindIndex) : int32_t(PARAM_UNKNOWN);
    // Places that are objects fix their kind by class, so a script need not declare it. A further
    // object kind needs a row here; without one its place would be taken for a byte buffer below.
    const struct {
        const ScriptClass* place;
        int32_t kind;
    } objectPlaces[] = {
        {&scriptClass<Vector2>, PARAM_VECTOR2},
        {&scriptClass<Vector3>, PARAM_VECTOR3},
        {&scriptClass<Color>, PARAM_COLOR},
    };
    for (const auto& object : objectPlaces) {
        // No word for this class means the value is something else, so the next class is tried.
        if (!optionalWord(L, index, object.place))
            continue;
        // A declared kind may repeat what the object is but not contradict it: a Vector3 declared
        // as Vector2 is an error on the kind argument, while a Vector3 with nothing declared
        // simply gives PARAM_VECTOR3.
        if (declared && asked != object.kind)
            luaL_argerror(L, kindIndex, lua_pushfstring(L, "the place is a %s", ProgramParam::nameOfType(object.kind)));
        return object.kind;
    }
    // From here the place can only be a byte buffer, which does not show what it holds, so the
    // script's word is taken, or Number without one.
    const int32_t kind = declared ? asked : int32_t(PARAM_NUMBER);
    // Tested before the size is asked for, so `valueSize` is called with one of the three plain
    // kinds. PARAM_COLOR ends here, even when the buffer would be large enough.
    if (kind != PARAM_NUMBER && kind != PARAM_VECTOR2 && kind != PARAM_VECTOR3)
        luaL_argerror(L, kindIndex, "a byte buffer holds a Number (1), a Vector2 (2) or a Vector3 (3)");
    // The room needed follows from the kind: a buffer that is long enough for a Number can still
    // be too short for a Vector3. A longer buffer than needed is no reason to refuse it.
    const ScriptBytes* bytes = checkBytes(L, index, ProgramParam::valueSize(kind), false);
    luaL_argcheck(L, !bytes->isView(), index, "a view of an object's bytes cannot hold a parameter");
    return kind;
}

// A parameter whose place ended has no value from then on.
void forgetPlace(void* param, void*)
{
    // The pointer is turned into an ObjectLife first and then into the parameter. A base class can
    // lie at another address than the whole object, and a cast straight from void* would skip that
    // correction. With `data` at null the parameter no longer points at memory that is gone.
    static_cast<LocalShaderParam*>(static_cast<ObjectLife*>(param))->data = nullptr;
}

// The parameter reads and writes its place as the place's kind only, until the place ends.
int addLocalParam(lua_State* L)
{
    auto* self = fromWord<ShaderBinding>(checkHandle(L, 1, &scriptClass<ShaderBinding>)->word);
    checkArgument<String>(L, 2);
    // Argument 4, the kind, may be left out. The check runs before the parameter is made, so a
    // refused place leaves the binding as it was.
    const int32_t kind = checkParamPlace(L, 3, 4);
    return guarded(L, [self, kind](lua_State* L) {
        // The address is passed on as it is, so later changes the script makes to the value at
        // argument 3 are seen through the parameter, and the setters write into that same value.
        LocalShaderParam* param = self->addLocalParam(argument<String>(L, 2), dataAddressAt(L, 3), kind);
        // The watch ties the parameter to the handle at argument 3 and can be set only once the
        // parameter exists. Without it the parameter would keep its address after the place had
        // ended, and the next read or write would touch freed memory.
        ReferenceWatch::watch(param, toHandle(L, 3), param, forgetPlace);
        return pushResult(L, param);
    });
}

// An accessor of one kind of value: on a parameter placed with another kind it is an argument
// error, as it would read or overwrite a value of another layout.
template <int32_t Kind, lua_CFunction Entry>
int ofKind(lua_State* L)
{
    const auto* param = fromWord<LocalShaderParam>(checkHandle(L, 1, &scriptClass<LocalShaderParam>)->word);
    // The handle is checked in both modes, but with `argumentChecksOnly` set the kinds are not
    // compared and the call goes straight on to `Entry`. Otherwise a parameter placed as a Number
    // and asked for a Vector3 stops here, before three values are read where one is stored.
    if (!argumentChecksOnly && param->paramType != Kind) {
        const char* held = ProgramParam::nameOfType(param->paramType);
        const char* wanted = ProgramParam::nameOfType(Kind);
        // luaL_argerror does not return, so `Entry` is not reached after a mismatch. A kind whose
        // name is empty gets the second text, as the first would have a gap where the name
        // belongs.
        luaL_argerror(L, 1,
            *held ? lua_pushfstring(L, "the parameter holds a %s, not a %s", held, wanted)
                  : lua_pushfstring(L, "the parameter holds no value of a known kind, not a %s", wanted));
    }
    // The stack is as the script left it, so `Entry` finds its arguments at the usual places and
    // its result count is passed back unchanged.
    return Entry(L);
}

// Counted from zero, so these are the second and third parameters. The values, false and then
// true, are the same pair that `createTexture` falls back to for clamping and mipmaps.
constexpr auto textureDefaults = defaults(optional<1>(false), optional<2>(true));
// Builds on the set above, so a changed default there reaches textures made from an image and from
// a file alike. It adds the mark that parameter 0 names a file.
constexpr auto textureFileDefaults = defaults(namesFile<0>, textureDefaults);
// The optional values start one place later here, at the third parameter. With the object as
// argument 1 in Lua, parameters 2, 3 and 4 are arguments 4, 5 and 6.
constexpr auto newTextureDefaults = defaults(optional<2>(false), optional<3>(true), optional<4>(Image::IMAGE_RGBA));

} // namespace

// `createTexture` is the one row here with a function written by hand, as it takes a raw pixel
// buffer whose length must fit the size and pixel type. The three texture rows with defaults let a
// script leave out trailing arguments. Rows marked `namesFile<0>` take a file name as their first
// parameter.
const luaL_Reg materialRows[] = {
    {"Material", construct<Material, String>},
    {"Material_get_fp16RenderTargets", get<&Material::fp16RenderTargets>},
    {"Material_set_fp16RenderTargets", set<&Material::fp16RenderTargets>},
    {"Material_get_blendingMode", get<&Material::blendingMode>},
    {"Material_set_blendingMode", set<&Material::blendingMode>},
    {"Material_addShader", method<&Material::addShader>},
    {"Material_getNumShaders", method<&Material::getNumShaders>},
    {"Material_addShaderRenderTarget", method<&Material::addShaderRenderTarget>},
    {"Material_getNumShaderRenderTargets", method<&Material::getNumShaderRenderTargets>},
    {"Material_getShaderRenderTarget", method<&Material::getShaderRenderTarget>},
    {"Material_getName", method<&Material::getName>},
    {"Material_getShader", method<&Material::getShader>},
    {"Material_getShaderBinding", method<&Material::getShaderBinding>},
    {"Material_loadMaterial", method<&Material::loadMaterial>},
    {"Material_setName", method<&Material::setName>},
    {"Material_clearShaders", method<&Material::clearShaders>},
    {"delete_Material", destroy<Material>},
    {"MaterialManager", construct<MaterialManager>},
    {"MaterialManager_get_premultiplyAlphaOnLoad", get<&MaterialManager::premultiplyAlphaOnLoad>},
    {"MaterialManager_set_premultiplyAlphaOnLoad", set<&MaterialManager::premultiplyAlphaOnLoad>},
    {"MaterialManager_Update", method<&MaterialManager::Update>},
    {"MaterialManager_createFramebufferTexture", method<&MaterialManager::createFramebufferTexture>},
    {"MaterialManager_createTexture", createTexture},
    {"MaterialManager_createNewTexture", method<&MaterialManager::createNewTexture, newTextureDefaults>},
    {"MaterialManager_createTextureFromImage", method<&MaterialManager::createTextureFromImage, textureDefaults>},
    {"MaterialManager_createTextureFromFile", method<&MaterialManager::createTextureFromFile, textureFileDefaults>},
    {"MaterialManager_deleteTexture", method<&MaterialManager::deleteTexture>},
    {"MaterialManager_reloadTextures", method<&MaterialManager::reloadTextures>},
    {"MaterialManager_reloadProgramsAndTextures", method<&MaterialManager::reloadProgramsAndTextures>},
    {"MaterialManager_reloadPrograms", method<&MaterialManager::reloadPrograms>},
    {"MaterialManager_addShaderModule", method<&MaterialManager::addShaderModule>},
    {"MaterialManager_getTextureByResourcePath", method<&MaterialManager::getTextureByResourcePath>},
    {"MaterialManager_cubemapFromXMLNode", method<&MaterialManager::cubemapFromXMLNode>},
    {"MaterialManager_materialFromXMLNode", method<&MaterialManager::materialFromXMLNode>},
    {"MaterialManager_createMaterial", method<&MaterialManager::createMaterial>},
    {"MaterialManager_setShaderFromXMLNode", method<&MaterialManager::setShaderFromXMLNode>},
    {"MaterialManager_createShaderFromXMLNode", method<&MaterialManager::createShaderFromXMLNode>},
    {"MaterialManager_registerShader", method<&MaterialManager::registerShader>},
    {"MaterialManager_loadMaterialsFromFile", method<&MaterialManager::loadMaterialsFromFile, namesFile<0>>},
    {"MaterialManager_addMaterial", method<&MaterialManager::addMaterial>},
    {"MaterialManager_getNumShaders", method<&MaterialManager::getNumShaders>},
    {"MaterialManager_getShaderByIndex", method<&MaterialManager::getShaderByIndex>},
    {"delete_MaterialManager", destroy<MaterialManager>},
    {nullptr, nullptr},
};

// In an `ofKind` row the kind and the member must agree, as the compiler does not compare them:
// PARAM_VECTOR2 beside `getVector3` would let a Vector2 be read as a Vector3. The `atIndex` rows
// pair a getter with the count of the same list, and a count from another list would give the
// wrong limit. LocalShaderParam has no constructor row; `addLocalParam` makes one together with
// its place.
const luaL_Reg shaderRows[] = {
    {"FixedShader", construct<FixedShader>},
    {"FixedShader_createBinding", method<&FixedShader::createBinding>},
    {"delete_FixedShader", destroy<FixedShader>},
    {"FixedShaderBinding", construct<FixedShaderBinding, FixedShader*>},
    {"FixedShaderBinding_addTexture", method<&FixedShaderBinding::addTexture>},
    {"FixedShaderBinding_addCubemap", method<&FixedShaderBinding::addCubemap>},
    {"FixedShaderBinding_addParam", method<&FixedShaderBinding::addParam>},
    {"FixedShaderBinding_getDiffuseTexture", method<&FixedShaderBinding::getDiffuseTexture>},
    {"delete_FixedShaderBinding", destroy<FixedShaderBinding>},
    {"LocalShaderParam_get_name", get<&LocalShaderParam::name>},
    {"LocalShaderParam_set_name", set<&LocalShaderParam::name>},
    {"LocalShaderParam_getNumber", ofKind<PARAM_NUMBER, method<&LocalShaderParam::getNumber>>},
    {"LocalShaderParam_getVector2", ofKind<PARAM_VECTOR2, method<&LocalShaderParam::getVector2>>},
    {"LocalShaderParam_getVector3", ofKind<PARAM_VECTOR3, method<&LocalShaderParam::getVector3>>},
    {"LocalShaderParam_getColor", ofKind<PARAM_COLOR, method<&LocalShaderParam::getColor>>},
    {"LocalShaderParam_setNumber", ofKind<PARAM_NUMBER, method<&LocalShaderParam::setNumber>>},
    {"LocalShaderParam_setVector2", ofKind<PARAM_VECTOR2, method<&LocalShaderParam::setVector2>>},
    {"LocalShaderParam_setVector3", ofKind<PARAM_VECTOR3, method<&LocalShaderParam::setVector3>>},
    {"LocalShaderParam_setColor", ofKind<PARAM_COLOR, method<&LocalShaderParam::setColor>>},
    {"delete_LocalShaderParam", destroy<LocalShaderParam>},
    {"Shader_get_numSpotLights", get<&Shader::numSpotLights>},
    {"Shader_set_numSpotLights", set<&Shader::numSpotLights>},
    {"Shader_get_numAreaLights", get<&Shader::numAreaLights>},
    {"Shader_set_numAreaLights", set<&Shader::numAreaLights>},
    {"Shader_get_screenShader", get<&Shader::screenShader>},
    {"Shader_set_screenShader", set<&Shader::screenShader>},
    {"Shader_getType", method<&Shader::getType>},
    {"Shader_setName", method<&Shader::setName>},
    {"Shader_getName", method<&Shader::getName>},
    {"Shader_createBinding", method<&Shader::createBinding>},
    {"Shader_reload", method<&Shader::reload>},
    {"delete_Shader", destroy<Shader>},
    {"ShaderBinding", construct<ShaderBinding, Shader*>},
    {"ShaderBinding_getTexture", method<&ShaderBinding::getTexture>},
    {"ShaderBinding_clearTexture", method<&ShaderBinding::clearTexture>},
    {"ShaderBinding_addTexture", method<&ShaderBinding::addTexture>},
    {"ShaderBinding_addParam", method<&ShaderBinding::addParam>},
    {"ShaderBinding_addCubemap", method<&ShaderBinding::addCubemap>},
    {"ShaderBinding_getNumLocalParams", method<&ShaderBinding::getNumLocalParams>},
    {"ShaderBinding_getLocalParam",
        atIndex<ShaderBinding, &ShaderBinding::getLocalParam, &ShaderBinding::getNumLocalParams>},
    {"ShaderBinding_getLocalParamByName", method<&ShaderBinding::getLocalParamByName>},
    {"ShaderBinding_addRenderTargetBinding", method<&ShaderBinding::addRenderTargetBinding>},
    {"ShaderBinding_getNumRenderTargetBindings", method<&ShaderBinding::getNumRenderTargetBindings>},
    {"ShaderBinding_getRenderTargetBinding",
        atIndex<ShaderBinding, &ShaderBinding::getRenderTargetBinding, &ShaderBinding::getNumRenderTargetBindings>},
    {"ShaderBinding_getNumInTargetBindings", method<&ShaderBinding::getNumInTargetBindings>},
    {"ShaderBinding_getInTargetBinding",
        atIndex<ShaderBinding, &ShaderBinding::getInTargetBinding, &ShaderBinding::getNumInTargetBindings>},
    {"ShaderBinding_getNumOutTargetBindings", method<&ShaderBinding::getNumOutTargetBindings>},
    {"ShaderBinding_getOutTargetBinding",
        atIndex<ShaderBinding, &ShaderBinding::getOutTargetBinding, &ShaderBinding::getNumOutTargetBindings>},
    {"ShaderBinding_addLocalParam", addLocalParam},
    {"delete_ShaderBinding", destroy<ShaderBinding>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
