#pragma once

#include "KorvModule.h"
#include "KorvProgramParam.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class GLSLProgram;
class GLSLShader;
class GLSLShaderBinding;
class Matrix4;

// The shader module for GLSL: compiles ".vert" and ".frag" files into program
// resources, builds shaders from shader descriptions and, before each draw of a
// material, drives lights, shadow maps, the model matrix, parameters and textures
// into the shader's program. Needs a current GL context from construction on.
class GLSLShaderModule : public KorvidShaderModule {
public:
    GLSLShaderModule();
    ~GLSLShaderModule() override;

    // True for exactly "vert" and "frag".
    bool acceptsExtension(const String& extension) override;
    // A new compiled program appended to `programs`; null for another extension or
    // a file that cannot be read. The caller names the program and sets its path.
    Resource* createProgramFromFile(const String& extension, const String& fullPath) override;
    String getShaderType() override;
    // A shader from a shader description whose "vp" and "fp" name existing programs;
    // null otherwise.
    Shader* createShader(TiXmlNode* node) override;
    // Sets up the GL state for the material's shader at that index and makes its
    // program current. A shader that failed to link is not used: fixed-function
    // drawing stays on and the answer is false.
    bool applyShaderMaterial(
        Renderer* renderer, Material* material, ShaderBinding* localOptions, unsigned int shaderIndex) override;
    // Back to fixed-function drawing.
    void clearShader() override;
    // Compiles every program again from its resource path.
    void reloadPrograms() override;

    // Compiles the file into a new shader object of the program; false, with a log
    // line, when the file cannot be read or does not compile.
    bool recreateGLSLProgram(GLSLProgram* program, const String& path, int32_t programType);
    GLSLProgram* createGLSLProgram(const String& path, int32_t programType);
    // Appends the parameter a "param" node declares to the program; answers a copy.
    ProgramParam addParamToProgram(GLSLProgram* program, TiXmlNode* node);
    // Uploads one parameter: the per-draw binding's value wins over the material's,
    // the material's over the program's default.
    void updateGLSLParam(
        GLSLShader* shader, const ProgramParam& param, ShaderBinding* materialOptions, ShaderBinding* localOptions);

    std::vector<GLSLProgram*> programs;

private:
    // Reads the description's "params" children into the program's parameters.
    void readParams(GLSLProgram* program, TiXmlNode* paramsNode, std::vector<ProgramParam>& into);
    // The renderer's spot lights into `slots` light slots from `firstSlot`, with their shadow
    // maps; answers the next free texture unit.
    int applySpotLights(Renderer* renderer, GLSLShader* shader, int firstSlot, int slots, const Matrix4& inverseCamera);
    int bindTextures(GLSLShader* shader, const GLSLShaderBinding* binding, int textureUnit, bool withCubemaps);
};

} // namespace Korvid
