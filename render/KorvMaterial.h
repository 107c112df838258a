#pragma once

#include "KorvAdopted.h"
#include "KorvResource.h"
#include "KorvString.h"
#include "KorvWatched.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvid {

class KorvidShaderModule;
class Shader;
class ShaderBinding;
class Texture;

// A texture that a material's passes render into and read from, found by its id.
struct ShaderRenderTarget : ObjectLife {
    String id;
    double width = 0;
    double height = 0;
    // Not owned by the record.
    Watched<Texture> texture;
};

// How a surface is drawn: shader passes, each with this material's binding for it,
// the render targets the passes exchange, and a blending mode.
class Material : public Resource {
public:
    explicit Material(const String& name);
    ~Material() override;

    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }

    // Appends a pass: the binding takes the shader's defaults for the parameters it
    // holds no value for, and the renderer binds the automatic ones. Takes the binding.
    void addShader(Shader* shader, Adopted<ShaderBinding> binding);
    unsigned int getNumShaders() const { return static_cast<unsigned int>(shaders.size()); }
    // Null for an index past the passes, and for a pass whose shader was deleted.
    Shader* getShader(unsigned int index) const;
    ShaderBinding* getShaderBinding(unsigned int index) const;

    // Takes ownership.
    void addShaderRenderTarget(Adopted<ShaderRenderTarget> target);
    unsigned int getNumShaderRenderTargets() const { return static_cast<unsigned int>(renderTargets.size()); }
    ShaderRenderTarget* getShaderRenderTarget(unsigned int index) const;

    // Keeps a shader that nobody else owns alive as long as the material.
    void adoptShader(Shader* shader);

    // Drops every pass and render target; the shaders and the targets' textures stay.
    void clearShaders();

    void loadMaterial(const String& path);

    bool fp16RenderTargets = false;
    // One of the hub's modules, which live as long as the hub.
    KorvidShaderModule* shaderModule = nullptr;
    int32_t blendingMode = 0;

protected:
    std::vector<Watched<Shader>> shaders;
    std::vector<std::unique_ptr<ShaderBinding>> shaderBindings;
    std::vector<std::unique_ptr<ShaderRenderTarget>> renderTargets;
    String name;

private:
    void fillDefaultParams(Shader* shader, ShaderBinding* binding);
    void bindAutomaticParams(Shader* shader, ShaderBinding* binding);

    std::vector<std::unique_ptr<Shader>> adoptedShaders;
};

} // namespace Korvid
