#pragma once

#include "KorvProgramParam.h"
#include "KorvResource.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

namespace Korvid {

// Prints "GLSL ERROR: " and the driver's info log of a shader object, or of a
// program object when `ofProgram` is set, on the standard output.
void printGLSLError(uint32_t object, bool ofProgram);

// A parameter declared for a GLSL program: the same record as ProgramParam, with
// the same parsing (createParamData).
struct GLSLProgramParam : ProgramParam {};

// One compiled GLSL stage, a resource of type shader program.
class GLSLProgram : public Resource {
public:
    enum ProgramType : int32_t {
        VERTEX_PROGRAM = 0,
        FRAGMENT_PROGRAM = 1,
    };

    explicit GLSLProgram(int32_t programType);
    ~GLSLProgram() override;

    GLSLProgram(const GLSLProgram&) = delete;
    GLSLProgram& operator=(const GLSLProgram&) = delete;

    // Compiles zero-terminated source into a new shader object, deleting the one of
    // the previous compilation (programs linked with it keep it until they are
    // relinked). A compile error prints "GLSL ERROR: " and the driver's log on the
    // standard output and answers false.
    bool compile(const char* source);
    bool isCompiled() const { return compiled; }

    // Appends a parameter with exactly these fields and answers a copy of it. The
    // program owns the values and frees them with itself; copies share them.
    GLSLProgramParam addParam(const String& name, const String& typeName, const String& valueText, bool isAuto,
        int32_t autoID, int32_t paramType, void* defaultData, void* minData, void* maxData);

    // The shader object of the last compilation; 0 before the first.
    uint32_t shaderObject = 0;
    int32_t programType;
    // Every parameter that shader descriptions declared for this program, duplicates included.
    std::vector<GLSLProgramParam> params;

private:
    void deleteShaderObject();
    void deleteParamValues();

    bool compiled = false;
};

} // namespace Korvid
