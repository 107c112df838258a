#pragma once

#include "KorvMade.h"
#include "KorvProgramParam.h"
#include "KorvResource.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class ShaderBinding;

// What a shader expects: its parameters, texture names and light counts.
class Shader : public Resource {
public:
    enum ShaderType : int32_t {
        FIXED_SHADER = 0,
        MODULE_SHADER = 1,
    };

    explicit Shader(int32_t type);
    virtual ~Shader();

    // A new binding of the right kind for this shader, owned by the caller.
    virtual Made<ShaderBinding> createBinding() = 0;
    virtual void reload();

    int32_t getType() const { return type; }
    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }

    int32_t numSpotLights = 0;
    int32_t numAreaLights = 0;
    std::vector<String> textureNames;
    std::vector<ProgramParam> fpParams;
    std::vector<ProgramParam> vpParams;
    bool screenShader = false;

protected:
    String name;
    int32_t type;
};

} // namespace Korvid
