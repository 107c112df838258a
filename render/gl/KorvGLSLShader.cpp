/*
 * Links a vertex and a fragment stage into one GL program and caches its uniform locations.
 * Reloading discards the program together with the cache and links from the shader objects the
 * stages hold at that moment, so changed stages have to be recompiled first.
 */
#include "KorvGLSLShader.h"

#include "KorvGLSLProgram.h"
#include "KorvGLSLShaderBinding.h"

#include <GL/glew.h>

namespace Korvid {

GLSLShader::GLSLShader(GLSLProgram* vertex, GLSLProgram* fragment)
    : Shader(MODULE_SHADER)
    , vertexProgram(vertex)
    , fragmentProgram(fragment)
{
    linkProgram();
}

GLSLShader::~GLSLShader()
{
    deleteProgram();
}

Made<ShaderBinding> GLSLShader::createBinding()
{
    return new GLSLShaderBinding(this);
}

void GLSLShader::reload()
{
    deleteProgram();
    linkProgram();
}

void GLSLShader::deleteProgram()
{
    // Deleting the program detaches whatever shader objects it holds.
    if (programId && glDeleteProgram)
        glDeleteProgram(programId);
    programId = 0;
    linked = false;
    uniformLocations.clear();
}

void GLSLShader::linkProgram()
{
    uniformLocations.clear();
    programId = glCreateProgram();
    // A stage that was not compiled yet has object 0 and is left out.
    for (GLSLProgram* stage : {fragmentProgram, vertexProgram}) {
        if (stage->shaderObject)
            glAttachShader(programId, stage->shaderObject);
    }
    // Attribute locations take effect at link time, so this must precede glLinkProgram.
    glBindAttribLocation(programId, TANGENT_ATTRIBUTE, "vTangent");
    glLinkProgram(programId);

    GLint status = GL_FALSE;
    glGetProgramiv(programId, GL_LINK_STATUS, &status);
    linked = status != GL_FALSE;
    if (!linked)
        printGLSLError(programId, true);
}

int32_t GLSLShader::getUniformLocation(const String& uniformName)
{
    auto found = uniformLocations.find(uniformName.getSTLString());
    if (found != uniformLocations.end())
        return found->second;
    // A result of -1 is cached as well, so a missing name costs one driver query per program.
    int32_t location = glGetUniformLocation(programId, uniformName.c_str());
    uniformLocations.emplace(uniformName.getSTLString(), location);
    return location;
}

} // namespace Korvid
