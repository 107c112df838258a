/*
 * Compiles the source of one GLSL stage into a GL shader object and keeps the parameter
 * declarations that go with it. Each compilation replaces the shader object and records whether
 * the driver accepted it. A program linked earlier picks up the new code when it is linked again,
 * so compiling comes before linking.
 */
#include "KorvGLSLProgram.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Korvid {

void printGLSLError(uint32_t object, bool ofProgram)
{
    // The shader and program queries share their signatures, so one pair of pointers serves both
    // kinds of object.
    PFNGLGETSHADERIVPROC getValue = ofProgram ? glGetProgramiv : glGetShaderiv;
    PFNGLGETSHADERINFOLOGPROC getLog = ofProgram ? glGetProgramInfoLog : glGetShaderInfoLog;
    GLint logLength = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &logLength);
    // Keeps at least one zero byte, so that a log of length 0 prints as an empty string.
    std::vector<char> infoLog(static_cast<size_t>(std::max(logLength, 1)), '\0');
    getLog(object, static_cast<GLsizei>(infoLog.size()), nullptr, infoLog.data());
    std::printf("GLSL ERROR: %s\n", infoLog.data());
    std::fflush(stdout);
}

GLSLProgram::GLSLProgram(int32_t type)
    : Resource(RESOURCE_PROGRAM)
    , programType(type)
{
}

GLSLProgram::~GLSLProgram()
{
    deleteShaderObject();
    deleteParamValues();
}

void GLSLProgram::deleteParamValues()
{
    // The bounds are freed as Numbers whatever the parameter's own type, so addParam must be given
    // bounds made as Numbers.
    for (const GLSLProgramParam& param : params) {
        ProgramParam::deleteValue(param.paramType, param.defaultData);
        ProgramParam::deleteValue(PARAM_NUMBER, param.minData);
        ProgramParam::deleteValue(PARAM_NUMBER, param.maxData);
    }
}

void GLSLProgram::deleteShaderObject()
{
    // The entry point is null until GLEW has loaded it, and the destructor may run before that.
    if (shaderObject && glDeleteShader)
        glDeleteShader(shaderObject);
    shaderObject = 0;
}

bool GLSLProgram::compile(const char* source)
{
    deleteShaderObject();
    shaderObject = glCreateShader(programType == VERTEX_PROGRAM ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(shaderObject, 1, &source, nullptr);
    glCompileShader(shaderObject);

    GLint status = GL_TRUE;
    glGetShaderiv(shaderObject, GL_COMPILE_STATUS, &status);
    compiled = status != GL_FALSE;
    if (!compiled)
        printGLSLError(shaderObject, false);
    return compiled;
}

GLSLProgramParam GLSLProgram::addParam(const String& name, const String& typeName, const String& valueText, bool isAuto,
    int32_t autoID, int32_t paramType, void* defaultData, void* minData, void* maxData)
{
    GLSLProgramParam param;
    param.name = name;
    param.typeName = typeName;
    param.valueText = valueText;
    param.isAuto = isAuto;
    param.autoID = autoID;
    param.defaultData = defaultData;
    param.minData = minData;
    param.maxData = maxData;
    param.paramType = paramType;
    params.push_back(param);
    return param;
}

} // namespace Korvid
