#pragma once

#include "KorvMade.h"
#include "KorvShader.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Korvid {

class GLSLProgram;

// A linked GL program made of one vertex and one fragment GLSLProgram (not owned;
// they must outlive the shader).
class GLSLShader : public Shader {
public:
    // The generic attribute at which the renderer passes per-vertex tangents.
    static constexpr uint32_t TANGENT_ATTRIBUTE = 6;

    // Links at once.
    GLSLShader(GLSLProgram* vertexProgram, GLSLProgram* fragmentProgram);
    ~GLSLShader() override;

    Made<ShaderBinding> createBinding() override;
    // Links anew from the programs' current shader objects, replacing the program.
    void reload() override;

    // Makes a new program object from the two stages, with "vTangent" bound to the
    // tangent attribute. A link error prints "GLSL ERROR: " and the driver's log on
    // the standard output, and the shader is then not usable.
    void linkProgram();
    bool isUsable() const { return linked; }

    // The location of a uniform in the current program, looked up once per program;
    // -1 for a name the program lacks.
    int32_t getUniformLocation(const String& uniformName);

    uint32_t programId = 0;
    GLSLProgram* vertexProgram;
    GLSLProgram* fragmentProgram;

private:
    void deleteProgram();

    bool linked = false;
    std::unordered_map<std::string, int32_t> uniformLocations;
};

} // namespace Korvid
