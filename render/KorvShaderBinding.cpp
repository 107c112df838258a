/*
 * Holds the values one user feeds to a shader as named records pointing at untyped data, and files
 * render targets by direction. The typed getters and setters go through read or write, which both
 * ask holds<T> to compare the record's kind with kindOf<T> before the pointer is cast. Records sit
 * behind unique_ptr, so pointers handed out stay valid while the lists grow.
 */
#include "KorvShaderBinding.h"

#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvProgramParam.h"
#include "KorvShader.h"

#include <cstdio>

namespace Korvid {

namespace {

// Has no general body, so a value type needs its own specialization before the accessors can be
// built for it.
template <typename T>
constexpr int32_t kindOf();
template <>
constexpr int32_t kindOf<double>()
{
    return PARAM_NUMBER;
}
template <>
constexpr int32_t kindOf<Vector2>()
{
    return PARAM_VECTOR2;
}
template <>
constexpr int32_t kindOf<Vector3>()
{
    return PARAM_VECTOR3;
}
template <>
constexpr int32_t kindOf<Color>()
{
    return PARAM_COLOR;
}

} // namespace

template <typename T>
bool LocalShaderParam::holds() const
{
    if (!data) {
        Logger::log("Shader parameter %s has no value\n", name.c_str());
        return false;
    }
    // The cast in read and write relies on this tag alone, so it must match what data really
    // points at.
    if (paramType != kindOf<T>()) {
        Logger::log("Shader parameter %s holds no %s\n", name.c_str(), ProgramParam::nameOfType(kindOf<T>()));
        return false;
    }
    return true;
}

template <typename T>
T LocalShaderParam::read() const
{
    return holds<T>() ? *static_cast<const T*>(data) : T();
}

template <typename T>
void LocalShaderParam::write(const T& value)
{
    if (holds<T>())
        *static_cast<T*>(data) = value;
}

// Unlike the template, this answers without logging, so a caller can probe for a kind that may not
// match.
bool LocalShaderParam::holds(int32_t kind) const
{
    return data && paramType == kind;
}

double LocalShaderParam::getNumber() const
{
    return read<double>();
}

void LocalShaderParam::setNumber(double value)
{
    write(value);
}

Vector2 LocalShaderParam::getVector2() const
{
    return read<Vector2>();
}

void LocalShaderParam::setVector2(const Vector2& value)
{
    write(value);
}

Vector3 LocalShaderParam::getVector3() const
{
    return read<Vector3>();
}

void LocalShaderParam::setVector3(const Vector3& value)
{
    write(value);
}

Color LocalShaderParam::getColor() const
{
    return read<Color>();
}

void LocalShaderParam::setColor(const Color& value)
{
    write(value);
}

ShaderBinding::ShaderBinding(Shader* owner)
    : shader(owner)
{
}

ShaderBinding::~ShaderBinding() = default;

// The base binding keeps no textures, parameters from text or cubemaps: lookup gives null and the
// adders ignore their arguments unless a subclass overrides them.
Texture* ShaderBinding::getTexture(const String&)
{
    return nullptr;
}

void ShaderBinding::clearTexture(const String&) {}

void ShaderBinding::addTexture(const String&, Texture*) {}

void ShaderBinding::addParam(const String&, const String&, const String&) {}

void ShaderBinding::addCubemap(const String&, Cubemap*) {}

LocalShaderParam* ShaderBinding::addLocalParam(const String& name, void* data, int32_t paramType)
{
    auto param = std::make_unique<LocalShaderParam>();
    param->name = name;
    param->data = data;
    param->paramType = paramType;
    localParams.push_back(std::move(param));
    return localParams.back().get();
}

LocalShaderParam* ShaderBinding::addOwnedLocalParam(const String& name, std::shared_ptr<void> value, int32_t paramType)
{
    // The raw pointer is taken before the move below empties value; moving a shared_ptr leaves the
    // object at its address, so data stays valid.
    LocalShaderParam* param = addLocalParam(name, value.get(), paramType);
    ownedValues.push_back(std::move(value));
    return param;
}

LocalShaderParam* ShaderBinding::getLocalParamByName(const String& name) const
{
    // Scans in insertion order, so a later duplicate is reached by index or by the pointer its add
    // returned.
    for (const auto& param : localParams) {
        if (param->name == name)
            return param.get();
    }
    return nullptr;
}

void ShaderBinding::addRenderTargetBinding(Adopted<RenderTargetBinding> binding)
{
    // This list owns the record; the in and out lists hold plain pointers to it and must not
    // outlive it.
    renderTargetBindings.emplace_back(binding);
    // Any nonzero mode counts as output, so a mode of 2 is filed with the out targets too.
    if (binding->mode != RENDER_TARGET_IN) {
        outTargetBindings.push_back(binding);
        std::printf("Adding out target binding [%s]\n", binding->id.c_str());
    } else {
        inTargetBindings.push_back(binding);
        std::printf("Adding in target binding [%s] [%s]\n", binding->id.c_str(), binding->name.c_str());
    }
}

} // namespace Korvid
