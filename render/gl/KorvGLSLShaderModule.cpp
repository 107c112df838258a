/*
 * Loads GLSL stages from files, builds shaders from XML descriptions and sets up GL state to draw
 * with them. Stages must be registered as resources before a description can name them, since
 * createShader looks them up there. The parameters it reads are stored on the stages, and
 * applyShaderMaterial walks them later to upload one value per declaration. Applying a material
 * fills the fixed-function light slots, makes the program current, then uploads matrices,
 * parameters and samplers. A running texture unit number passes from the shadow maps to the
 * material's textures and on to the local ones, so that no two samplers share a unit.
 */
#include "KorvGLSLShaderModule.h"

#include "KorvColor.h"
#include "KorvCoreServices.h"
#include "KorvGLCubemap.h"
#include "KorvGLSLProgram.h"
#include "KorvGLSLShader.h"
#include "KorvGLSLShaderBinding.h"
#include "KorvGLTexture.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMatrix4.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "OSBasics.h"

#include <GL/glew.h>

#include <algorithm>

namespace Korvid {

namespace {

// Spot lights that cast shadows beyond this number still fill their light slot, but get no shadow
// map or matrix.
constexpr int MAX_SHADOW_MAPS = 4;
const char* const SHADOW_MAP_NAMES[MAX_SHADOW_MAPS] = {"shadowMap0", "shadowMap1", "shadowMap2", "shadowMap3"};
const char* const SHADOW_MATRIX_NAMES[MAX_SHADOW_MAPS] = {
    "shadowMatrix0", "shadowMatrix1", "shadowMatrix2", "shadowMatrix3"};

// The light slots of the fixed-function state, as many as every GL has. A shader's light
// counts come from its material file or a script and may be anything: the area lights take
// the first slots and the spot lights the ones after them, as many as there are.
constexpr int LIGHT_SLOTS = 8;

struct LightSlots {
    int area;
    int spot;
};

// Area lights are served first and spot lights share the rest: 6 area and 5 spot lights give 6 and
// 2, 10 and 3 give 8 and 0, and a negative count becomes 0.
LightSlots lightSlotsOf(const Shader& shader)
{
    const int area = std::clamp<int>(shader.numAreaLights, 0, LIGHT_SLOTS);
    return {area, std::clamp<int>(shader.numSpotLights, 0, LIGHT_SLOTS - area)};
}

// GLEW's entry points are pointers that stay null until loaded, so a single null here means GLSL
// cannot be used. An extension function newly called by the module, the programs or the shaders
// belongs in this list too.
bool haveGLSLEntryPoints()
{
    return glUseProgram && glUniform1i && glUniform1f && glUniform2f && glUniform3f && glUniform4f && glCreateShader
        && glShaderSource && glCompileShader && glCreateProgram && glAttachShader && glLinkProgram && glDeleteShader
        && glDeleteProgram && glUniformMatrix4fv && glGetShaderiv && glGetShaderInfoLog && glGetProgramiv
        && glGetProgramInfoLog && glGetUniformLocation && glActiveTexture && glBindAttribLocation;
}

// A missing attribute reads as null and becomes an empty string, so callers cannot tell it from an
// empty one.
String attributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? String(value) : String();
}

// The whole file through the file layer, ended by a zero byte; false, with a log
// line, when it cannot be opened or its size cannot be told.
bool readSourceFile(const String& path, std::vector<char>& source)
{
    OSFILE* file = OSBasics::open(path, "r");
    // The value -1 covers a failed open, so that one test on the size serves both failures. An
    // empty file has size 0 and succeeds with just the zero byte.
    int32_t size = file ? OSBasics::fileLength(file) : -1;
    if (size >= 0) {
        // The read fills at most `size` bytes, so the last one stays zero and ends the string that
        // compile expects.
        source.assign(static_cast<size_t>(size) + 1, '\0');
        OSBasics::read(source.data(), 1, static_cast<size_t>(size), file);
    }
    if (file)
        OSBasics::close(file);
    if (size < 0)
        Logger::log("Cannot read GLSL program %s\n", path.c_str());
    return size >= 0;
}

// Null both when nothing has that name and when the resource found is of another class.
GLSLProgram* findProgram(const String& name)
{
    Resource* resource =
        CoreServices::getInstance()->getResourceManager()->getResource(Resource::RESOURCE_PROGRAM, name);
    return dynamic_cast<GLSLProgram*>(resource);
}

void setLightValue(int light, GLenum what, float a, float b, float c, float d)
{
    const GLfloat value[4] = {a, b, c, d};
    glLightfv(GL_LIGHT0 + light, what, value);
}

// Makes the slot black, without a cone or attenuation. A slot that the shader counts but no light
// fills would otherwise keep the light of an earlier draw.
void resetLight(int light)
{
    for (GLenum what : {GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT, GL_POSITION})
        setLightValue(light, what, 0, 0, 0, 0);
    glLightf(GL_LIGHT0 + light, GL_SPOT_CUTOFF, 180);
    glLightf(GL_LIGHT0 + light, GL_CONSTANT_ATTENUATION, 1);
    glLightf(GL_LIGHT0 + light, GL_LINEAR_ATTENUATION, 0);
    glLightf(GL_LIGHT0 + light, GL_QUADRATIC_ATTENUATION, 0);
}

// Intensity scales diffuse and specular but not ambient: colour (1, 0.5, 0) at intensity 2 gives a
// diffuse of (2, 1, 0). The diffuse alpha stays 1, while the specular alpha is scaled along.
void setLightColors(int light, const LightInfo& info, const Color& ambient)
{
    const double intensity = info.intensity;
    setLightValue(light, GL_DIFFUSE, static_cast<float>(info.color.x * intensity),
        static_cast<float>(info.color.y * intensity), static_cast<float>(info.color.z * intensity), 1);
    setLightValue(light, GL_SPECULAR, static_cast<float>(info.specularColor.r * intensity),
        static_cast<float>(info.specularColor.g * intensity), static_cast<float>(info.specularColor.b * intensity),
        static_cast<float>(info.specularColor.a * intensity));
    setLightValue(light, GL_AMBIENT, static_cast<float>(ambient.r), static_cast<float>(ambient.g),
        static_cast<float>(ambient.b), 1);
}

// The fourth component of 1 marks a light with a place; with 0, GL would take the vector as a
// direction. GL also multiplies the position by the current modelview matrix, which must therefore
// be the identity here.
void setLightPosition(int light, const LightInfo& info, const Matrix4& inverseCamera)
{
    Vector3 position = inverseCamera * info.position;
    setLightValue(light, GL_POSITION, static_cast<float>(position.x), static_cast<float>(position.y),
        static_cast<float>(position.z), 1);
}

void setLightAttenuation(int light, const LightInfo& info)
{
    glLightf(GL_LIGHT0 + light, GL_CONSTANT_ATTENUATION, static_cast<float>(info.constantAttenuation));
    glLightf(GL_LIGHT0 + light, GL_LINEAR_ATTENUATION, static_cast<float>(info.linearAttenuation));
    glLightf(GL_LIGHT0 + light, GL_QUADRATIC_ATTENUATION, static_cast<float>(info.quadraticAttenuation));
}

// A cutoff of 180 is GL's value for a light without a cone, shining in all directions.
void setAreaLight(int light, const LightInfo& info, const Color& ambient, const Matrix4& inverseCamera)
{
    setLightColors(light, info, ambient);
    glLightf(GL_LIGHT0 + light, GL_SPOT_CUTOFF, 180);
    setLightPosition(light, info, inverseCamera);
    setLightAttenuation(light, info);
}

void setSpotLight(int light, const LightInfo& info, const Color& ambient, const Matrix4& inverseCamera)
{
    setLightColors(light, info, ambient);
    glLightf(GL_LIGHT0 + light, GL_SPOT_CUTOFF, static_cast<float>(info.spotlightCutoff));
    glLightf(GL_LIGHT0 + light, GL_SPOT_EXPONENT, static_cast<float>(info.spotlightExponent));
    // The direction goes through rotateVector instead of the full product used for the position,
    // because moving the camera must not change where a light points. GL transforms it by the
    // modelview matrix as well, so the identity is needed here too.
    Vector3 direction = inverseCamera.rotateVector(info.dir);
    const GLfloat spotDirection[3] = {
        static_cast<float>(direction.x), static_cast<float>(direction.y), static_cast<float>(direction.z)};
    glLightfv(GL_LIGHT0 + light, GL_SPOT_DIRECTION, spotDirection);
    setLightPosition(light, info, inverseCamera);
    setLightAttenuation(light, info);
}

// The 16 doubles as floats in storage order, not transposed.
void uploadMatrix(GLint location, const Matrix4& matrix)
{
    GLfloat values[16];
    // Relies on the rows of `m` lying one after the other, sixteen doubles in a row.
    const double* source = &matrix.m[0][0];
    for (int i = 0; i < 16; i++)
        values[i] = static_cast<GLfloat>(source[i]);
    glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

// Answers 0 for null or for a texture of another renderer. Binding 0 detaches the unit's texture,
// which is what happens to an entry whose texture was deleted.
GLuint textureName(Texture* texture)
{
    auto* glTexture = dynamic_cast<OpenGLTexture*>(texture);
    return glTexture ? glTexture->getTextureID() : 0;
}

GLuint cubemapName(Cubemap* cubemap)
{
    auto* glCubemap = dynamic_cast<OpenGLCubemap*>(cubemap);
    return glCubemap ? glCubemap->getTextureID() : 0;
}

// glUniform1i writes to the current program, so `shader` must already be in use. The uniform takes
// the plain number, such as 2, while glActiveTexture takes GL_TEXTURE0 + 2. GL ignores location
// -1, so a sampler the program lacks still uses up its unit without an error. The unit stays
// active afterwards.
void bindSampler(GLSLShader* shader, const String& uniformName, int unit, GLenum target, GLuint texture)
{
    glUniform1i(shader->getUniformLocation(uniformName), unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
}

} // namespace

// Initialises GLEW if nobody has done so yet, which needs a current GL context. On failure the
// module still exists, but createGLSLProgram then answers null.
GLSLShaderModule::GLSLShaderModule()
{
    if (!haveGLSLEntryPoints()) {
        GLenum result = glewInit();
        if (result != GLEW_OK || !haveGLSLEntryPoints())
            Logger::log("GLSL shaders are not available: the GL entry points are missing\n");
    }
}

GLSLShaderModule::~GLSLShaderModule() = default;

bool GLSLShaderModule::acceptsExtension(const String& extension)
{
    return extension == "vert" || extension == "frag";
}

String GLSLShaderModule::getShaderType()
{
    return "glsl";
}

// The extension alone chooses the stage; any other than the two accepted ones gives null.
Resource* GLSLShaderModule::createProgramFromFile(const String& extension, const String& fullPath)
{
    if (extension == "vert") {
        Logger::log("Adding GLSL vertex program %s\n", fullPath.c_str());
        return createGLSLProgram(fullPath, GLSLProgram::VERTEX_PROGRAM);
    }
    if (extension == "frag") {
        Logger::log("Adding GLSL fragment program %s\n", fullPath.c_str());
        return createGLSLProgram(fullPath, GLSLProgram::FRAGMENT_PROGRAM);
    }
    return nullptr;
}

GLSLProgram* GLSLShaderModule::createGLSLProgram(const String& path, int32_t programType)
{
    if (!haveGLSLEntryPoints()) {
        Logger::log("Cannot compile GLSL program %s without GL entry points\n", path.c_str());
        return nullptr;
    }
    std::vector<char> source;
    if (!readSourceFile(path, source))
        return nullptr;
    auto* program = new GLSLProgram(programType);
    // The result is not checked: a program with a compile error is still kept and returned, so
    // that reloadPrograms can compile it again once its file is corrected.
    program->compile(source.data());
    programs.push_back(program);
    return program;
}

// When the file cannot be read, the program keeps its type and its last shader object, as compile
// is not reached.
bool GLSLShaderModule::recreateGLSLProgram(GLSLProgram* program, const String& path, int32_t programType)
{
    std::vector<char> source;
    if (!readSourceFile(path, source))
        return false;
    program->programType = programType;
    return program->compile(source.data());
}

// Recompiles in place, so the pointers that shaders hold to their programs stay valid. The shaders
// themselves go on using the old code until their own reload links them again. The path is taken
// from the resource, because createGLSLProgram does not store it.
void GLSLShaderModule::reloadPrograms()
{
    for (GLSLProgram* program : programs)
        recreateGLSLProgram(program, program->getResourcePath(), program->programType);
}

ProgramParam GLSLShaderModule::addParamToProgram(GLSLProgram* program, TiXmlNode* node)
{
    // A node that is no element declares an unknown Number.
    String name = "Unknown";
    String typeName = "Number";
    String valueText = "0";
    String minText = valueText;
    String maxText = valueText;
    bool isAuto = false;
    // For an element the defaults above are all replaced: one without a "type" attribute gets an
    // empty type name, not "Number".
    if (const TiXmlElement* element = node->ToElement()) {
        name = attributeText(element, "name");
        typeName = attributeText(element, "type");
        valueText = attributeText(element, "default");
        minText = attributeText(element, "min");
        maxText = attributeText(element, "max");
        isAuto = attributeText(element, "auto") == "true";
    }
    int32_t paramType = PARAM_UNKNOWN;
    void* defaultData = nullptr;
    void* minData = nullptr;
    void* maxData = nullptr;
    GLSLProgramParam::createParamData(
        &paramType, typeName, valueText, minText, maxText, &defaultData, &minData, &maxData);
    // The program takes over the three values and frees them in its destructor. The returned
    // record points to the same values, so it must not free them or be used after the program is
    // gone.
    return program->addParam(name, typeName, valueText, isAuto, 0, paramType, defaultData, minData, maxData);
}

// Each declaration is stored twice: in the program's own list, which applyShaderMaterial walks,
// and in `into`, which ends up in the shader's vpParams or fpParams. Two shaders built on the same
// program both append to its list, hence the duplicates there.
void GLSLShaderModule::readParams(GLSLProgram* program, TiXmlNode* paramsNode, std::vector<ProgramParam>& into)
{
    for (TiXmlNode* param = paramsNode->FirstChild(); param; param = param->NextSibling()) {
        if (String(param->Value()) == "param")
            into.push_back(addParamToProgram(program, param));
    }
}

// Answers null for a node that is no element or has no children, and when either stage is missing.
// The stages may come in any order, because linking waits until both are found.
Shader* GLSLShaderModule::createShader(TiXmlNode* node)
{
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element || !element->FirstChild())
        return nullptr;

    GLSLProgram* vertexProgram = nullptr;
    GLSLProgram* fragmentProgram = nullptr;
    std::vector<ProgramParam> vpParams;
    std::vector<ProgramParam> fpParams;
    std::vector<String> textureNames;
    for (TiXmlElement* stage = element->FirstChildElement(); stage; stage = stage->NextSiblingElement()) {
        const String stageName = stage->Value();
        if (stageName == "vp") {
            // The last "vp" element decides: if its source is unknown, the program found by an
            // earlier one is dropped and no shader is made. The same holds for "fp" below.
            vertexProgram = findProgram(attributeText(stage, "source"));
            if (!vertexProgram)
                continue;
            for (TiXmlNode* child = stage->FirstChild(); child; child = child->NextSibling()) {
                if (String(child->Value()) == "params")
                    readParams(vertexProgram, child, vpParams);
            }
        } else if (stageName == "fp") {
            fragmentProgram = findProgram(attributeText(stage, "source"));
            if (!fragmentProgram)
                continue;
            for (TiXmlNode* child = stage->FirstChild(); child; child = child->NextSibling()) {
                const String childName = child->Value();
                if (childName == "params")
                    readParams(fragmentProgram, child, fpParams);
                if (childName != "textures")
                    continue;
                for (TiXmlElement* texture = child->FirstChildElement("texture"); texture;
                     texture = texture->NextSiblingElement("texture"))
                    textureNames.push_back(attributeText(texture, "name"));
            }
        }
    }
    if (!vertexProgram || !fragmentProgram)
        return nullptr;

    // The constructor links at once. A shader that fails to link is still registered and returned;
    // applyShaderMaterial tests isUsable before drawing with it.
    auto* shader = new GLSLShader(vertexProgram, fragmentProgram);
    shader->setName(attributeText(element, "name"));
    shader->textureNames = textureNames;
    shader->fpParams = fpParams;
    shader->vpParams = vpParams;
    shaders.push_back(shader);
    return shader;
}

// Program 0 hands drawing back to the fixed-function pipeline.
void GLSLShaderModule::clearShader()
{
    if (glUseProgram)
        glUseProgram(0);
}

bool GLSLShaderModule::applyShaderMaterial(
    Renderer* renderer, Material* material, ShaderBinding* localOptions, unsigned int shaderIndex)
{
    // Null when the material has no shader at this index or one of another kind. The previous
    // program is then switched off, so that it does not colour this material's geometry.
    auto* shader = dynamic_cast<GLSLShader*>(material->getShader(shaderIndex));
    if (!shader || !shader->isUsable()) {
        clearShader();
        return false;
    }
    // Takes light positions from world space to eye space.
    const Matrix4 inverseCamera = renderer->getCameraMatrix().inverse();

    // Light positions and directions are given in eye space.
    glPushMatrix();
    // GL multiplies light positions and directions by the modelview matrix at the time of the
    // call. The camera is already accounted for in inverseCamera, so without the identity it would
    // be applied twice. The matrix is restored once the spot lights are set.
    glLoadIdentity();
    const LightSlots slots = lightSlotsOf(*shader);
    if (slots.area + slots.spot > 0) {
        // Sorting comes before the lists are read, because when there are more lights than slots
        // the first ones in the list win.
        renderer->sortLights();
        for (int light = 0; light < slots.area + slots.spot; light++)
            resetLight(light);
    }
    const std::vector<LightInfo>& areaLights = renderer->getAreaLights();
    // The smaller of the two numbers keeps the index inside the vector even if the renderer's
    // count is larger.
    const int areaLightCount = std::min<int>(renderer->getNumAreaLights(), static_cast<int>(areaLights.size()));
    for (int i = 0; i < slots.area && i < areaLightCount; i++)
        setAreaLight(i, areaLights[i], renderer->ambientColor, inverseCamera);

    // Must come before the first uniform upload, which happens in applySpotLights, since glUniform
    // calls act on the current program.
    glUseProgram(shader->programId);
    int textureUnit = applySpotLights(renderer, shader, slots.area, slots.spot, inverseCamera);
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);

    uploadMatrix(shader->getUniformLocation("modelMatrix"), renderer->getCurrentModelMatrix());

    ShaderBinding* materialOptions = material->getShaderBinding(shaderIndex);
    // A name declared by both stages is one uniform with one location, so the fragment program's
    // value, uploaded last, stands.
    for (GLSLProgram* program : {shader->vertexProgram, shader->fragmentProgram}) {
        for (const GLSLProgramParam& param : program->params)
            updateGLSLParam(shader, param, materialOptions, localOptions);
    }

    // With two shadow maps on units 0 and 1, a material with one texture and one cube map takes
    // units 2 and 3, and the local textures start at 4. A local texture under a name the material
    // also uses points the sampler at its own, later unit and so replaces the material's. Cube
    // maps are taken from the material alone. A binding of another kind casts to null and uses no
    // unit.
    textureUnit = bindTextures(shader, dynamic_cast<GLSLShaderBinding*>(materialOptions), textureUnit, true);
    bindTextures(shader, dynamic_cast<GLSLShaderBinding*>(localOptions), textureUnit, false);
    return true;
}

// Fills the slots after the area lights and answers the first free texture unit. Shadow names are
// numbered by shadow caster, not by light: if spot lights 0 and 2 cast shadows, light 2 gets
// "shadowMap1" and "shadowMatrix1" on unit 1.
int GLSLShaderModule::applySpotLights(
    Renderer* renderer, GLSLShader* shader, int firstSlot, int slots, const Matrix4& inverseCamera)
{
    int textureUnit = 0;
    int shadowCount = 0;
    const std::vector<LightInfo>& spotLights = renderer->getSpotLights();
    const int spotLightCount = std::min<int>(renderer->getNumSpotLights(), static_cast<int>(spotLights.size()));
    for (int j = 0; j < slots && j < spotLightCount; j++) {
        const LightInfo& info = spotLights[j];
        setSpotLight(firstSlot + j, info, renderer->ambientColor, inverseCamera);
        if (!info.shadowsEnabled)
            continue;
        if (shadowCount < MAX_SHADOW_MAPS) {
            bindSampler(
                shader, SHADOW_MAP_NAMES[shadowCount], textureUnit, GL_TEXTURE_2D, textureName(info.shadowMapTexture));
            textureUnit++;
            uploadMatrix(shader->getUniformLocation(SHADOW_MATRIX_NAMES[shadowCount]), info.textureMatrix);
        }
        shadowCount++;
    }
    return textureUnit;
}

// Gives each entry the next unit and answers the first one left free, or the number it was given
// when there is no binding.
int GLSLShaderModule::bindTextures(
    GLSLShader* shader, const GLSLShaderBinding* binding, int textureUnit, bool withCubemaps)
{
    if (!binding)
        return textureUnit;
    for (const GLSLTextureBinding& entry : binding->textures)
        bindSampler(shader, entry.name, textureUnit++, GL_TEXTURE_2D, textureName(entry.texture));
    if (withCubemaps) {
        for (const GLSLCubemapBinding& entry : binding->cubemaps)
            bindSampler(shader, entry.name, textureUnit++, GL_TEXTURE_CUBE_MAP, cubemapName(entry.cubemap));
    }
    return textureUnit;
}

void GLSLShaderModule::updateGLSLParam(
    GLSLShader* shader, const ProgramParam& param, ShaderBinding* materialOptions, ShaderBinding* localOptions)
{
    // The last binding that has the name wins: a default of 1, a material value of 0.5 and a local
    // value of 0.2 upload 0.2. A local value of the wrong kind also hides the material's 0.5;
    // nothing is uploaded then, and the uniform keeps what this program last received.
    void* value = param.defaultData;
    for (ShaderBinding* binding : {materialOptions, localOptions}) {
        LocalShaderParam* local = binding ? binding->getLocalParamByName(param.name) : nullptr;
        // A parameter of another kind than the declared one has no value to upload either.
        if (local)
            value = local->holds(param.paramType) ? local->data : nullptr;
    }
    // An automatic parameter the renderer bound to nothing has no value to upload.
    if (!value)
        return;

    const GLint location = shader->getUniformLocation(param.name);
    // The casts below rely on the declared type, which holds() has checked for values from a
    // binding. The engine's doubles are narrowed to the floats GLSL takes.
    switch (param.paramType) {
    case PARAM_NUMBER:
        glUniform1f(location, static_cast<GLfloat>(*static_cast<double*>(value)));
        break;
    case PARAM_VECTOR2: {
        const Vector2& v = *static_cast<Vector2*>(value);
        glUniform2f(location, static_cast<GLfloat>(v.x), static_cast<GLfloat>(v.y));
        break;
    }
    case PARAM_VECTOR3: {
        const Vector3& v = *static_cast<Vector3*>(value);
        glUniform3f(location, static_cast<GLfloat>(v.x), static_cast<GLfloat>(v.y), static_cast<GLfloat>(v.z));
        break;
    }
    case PARAM_COLOR: {
        const Color& c = *static_cast<Color*>(value);
        glUniform4f(location, static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
            static_cast<GLfloat>(c.a));
        break;
    }
    // Other types, PARAM_UNKNOWN among them, have no upload and leave the uniform as it is.
    default:
        break;
    }
}

} // namespace Korvid
