#pragma once

#include "KorvAdopted.h"
#include "KorvColor.h"
#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Korvid {

class Cubemap;
class Shader;
class Texture;

// A named value fed to a shader; the record points at the value and does not own it.
// The kind of the value is fixed when the parameter is placed, and the typed accessors read
// or overwrite a whole value of that kind only: another kind, or a record without a value (an
// automatic parameter the renderer has nothing for, a place that ended), logs and reads as
// zero, and a write to it changes nothing.
struct LocalShaderParam : ObjectLife {
    LocalShaderParam() = default;
    LocalShaderParam(String name, void* data, int32_t paramType)
        : name(std::move(name))
        , data(data)
        , paramType(paramType)
    {
    }

    String name;
    // Not owned: a value of the renderer, of the binding (addOwnedLocalParam), or a script's
    // place, which the bindings watch and let go of when it ends.
    void* data = nullptr;
    // The kind of value `data` points at (a ShaderParamType); 0 when not known, which no
    // accessor reads or writes.
    int32_t paramType = 0;

    // Whether the parameter has a value of the ShaderParamType.
    bool holds(int32_t kind) const;
    double getNumber() const;
    void setNumber(double value);
    Vector2 getVector2() const;
    void setVector2(const Vector2& value);
    Vector3 getVector3() const;
    void setVector3(const Vector3& value);
    Color getColor() const;
    void setColor(const Color& value);

private:
    // Whether the parameter has a value of T's kind; logs why not.
    template <typename T>
    bool holds() const;
    template <typename T>
    T read() const;
    template <typename T>
    void write(const T& value);
};

enum RenderTargetBindingMode : int32_t {
    RENDER_TARGET_IN = 0,
    RENDER_TARGET_OUT = 1,
};

// A pass's use of one of its material's render targets: read as a texture (mode 0)
// or rendered into (any other mode).
struct RenderTargetBinding : ObjectLife {
    String id;
    String name;
    int32_t mode = RENDER_TARGET_IN;
    Watched<Texture> texture;
    double width = 0;
    double height = 0;
};

// One user's values for one shader.
class ShaderBinding : public ObjectLife {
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

    // Appends a parameter even when one of that name exists. The place holds a value of
    // paramType, the only kind the parameter reads and writes.
    LocalShaderParam* addLocalParam(const String& name, void* data, int32_t paramType = 0);
    // The same, for a value that lives as long as the binding (or its other owners).
    LocalShaderParam* addOwnedLocalParam(const String& name, std::shared_ptr<void> value, int32_t paramType = 0);
    // The first parameter of exactly that name, or null.
    LocalShaderParam* getLocalParamByName(const String& name) const;
    unsigned int getNumLocalParams() const { return static_cast<unsigned int>(localParams.size()); }
    LocalShaderParam* getLocalParam(unsigned int index) const { return localParams[index].get(); }

    // Takes ownership and files the record as an input or an output by its mode.
    void addRenderTargetBinding(Adopted<RenderTargetBinding> binding);
    unsigned int getNumRenderTargetBindings() const { return static_cast<unsigned int>(renderTargetBindings.size()); }
    RenderTargetBinding* getRenderTargetBinding(unsigned int index) const { return renderTargetBindings[index].get(); }
    unsigned int getNumInTargetBindings() const { return static_cast<unsigned int>(inTargetBindings.size()); }
    RenderTargetBinding* getInTargetBinding(unsigned int index) const { return inTargetBindings[index]; }
    unsigned int getNumOutTargetBindings() const { return static_cast<unsigned int>(outTargetBindings.size()); }
    RenderTargetBinding* getOutTargetBinding(unsigned int index) const { return outTargetBindings[index]; }

    Watched<Shader> shader;

protected:
    std::vector<std::unique_ptr<LocalShaderParam>> localParams;
    std::vector<std::unique_ptr<RenderTargetBinding>> renderTargetBindings;
    std::vector<RenderTargetBinding*> inTargetBindings;
    std::vector<RenderTargetBinding*> outTargetBindings;

private:
    std::vector<std::shared_ptr<void>> ownedValues;
};

} // namespace Korvid
