#pragma once

#include "KorvBase.h"
#include "KorvString.h"

#include <memory>
#include <vector>

namespace Korvid {

class Cubemap;
class Shader;
class Texture;

// A named value fed to a shader; the record points at the value and does not own it.
struct LocalShaderParam {
    String name;
    void* data = nullptr;
};

// One user's values for one shader.
class ShaderBinding : public KorvBase {
public:
    explicit ShaderBinding(Shader* shader);
    virtual ~ShaderBinding();

    ShaderBinding(const ShaderBinding&) = delete;
    ShaderBinding& operator=(const ShaderBinding&) = delete;

    virtual Texture* getTexture(const String& name);
    virtual void clearTexture(const String& name);
    virtual void addTexture(const String& name, Texture* texture);
    virtual void addParam(const String& typeName, const String& name, const String& valueText);
    virtual void addCubemap(const String& name, Cubemap* cubemap);

    // Appends a parameter even when one of that name exists.
    LocalShaderParam* addLocalParam(const String& name, void* data);
    // The first parameter of exactly that name, or null.
    LocalShaderParam* getLocalParamByName(const String& name) const;
    unsigned int getNumLocalParams() const { return static_cast<unsigned int>(localParams.size()); }
    LocalShaderParam* getLocalParam(unsigned int index) const { return localParams[index].get(); }

    Shader* shader;

protected:
    std::vector<std::unique_ptr<LocalShaderParam>> localParams;
};

} // namespace Korvid
