/*
 * Keeps a material's passes as two parallel lists, shaders watched and bindings owned, next to its
 * render targets. addShader appends to both lists and then completes the binding:
 * fillDefaultParams adds defaults for the names it lacks, and bindAutomaticParams lets the
 * renderer add the automatic ones. Values meant to override a default must therefore be in the
 * binding before addShader is called.
 */
#include "KorvMaterial.h"

#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvRenderer.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"

namespace Korvid {

Material::Material(const String& materialName)
    : Resource(RESOURCE_MATERIAL)
    , name(materialName)
{
}

Material::~Material()
{
    Logger::log("deleting material (%s)\n", name.c_str());
    // The bindings go here, before the members are destroyed and the adopted shaders with them.
    clearShaders();
}

void Material::addShader(Shader* shader, Adopted<ShaderBinding> binding)
{
    shaders.emplace_back(shader);
    shaderBindings.emplace_back(binding);
    fillDefaultParams(shader, binding);
    bindAutomaticParams(shader, binding);
}

void Material::fillDefaultParams(Shader* shader, ShaderBinding* binding)
{
    for (const std::vector<ProgramParam>* params : {&shader->fpParams, &shader->vpParams}) {
        for (const ProgramParam& param : *params) {
            if (!param.isAuto && !binding->getLocalParamByName(param.name))
                binding->addParam(param.typeName, param.name, param.valueText);
        }
    }
}

void Material::bindAutomaticParams(Shader* shader, ShaderBinding* binding)
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    if (!renderer)
        return;
    // Parameters from this index on are the ones the renderer adds, so only those are checked for
    // a missing value.
    unsigned int firstNew = binding->getNumLocalParams();
    renderer->setRendererShaderParams(shader, binding);
    for (unsigned int i = firstNew; i < binding->getNumLocalParams(); ++i) {
        const LocalShaderParam* param = binding->getLocalParam(i);
        if (!param->data)
            Logger::log(
                "Automatic shader parameter %s of material %s has no value\n", param->name.c_str(), name.c_str());
    }
}

Shader* Material::getShader(unsigned int index) const
{
    return index < shaders.size() ? shaders[index].get() : nullptr;
}

ShaderBinding* Material::getShaderBinding(unsigned int index) const
{
    return index < shaderBindings.size() ? shaderBindings[index].get() : nullptr;
}

void Material::addShaderRenderTarget(Adopted<ShaderRenderTarget> target)
{
    renderTargets.emplace_back(target);
}

ShaderRenderTarget* Material::getShaderRenderTarget(unsigned int index) const
{
    return index < renderTargets.size() ? renderTargets[index].get() : nullptr;
}

void Material::adoptShader(Shader* shader)
{
    // This list only owns: the pass itself comes from addShader, and clearShaders leaves the
    // adopted shader alive.
    adoptedShaders.emplace_back(shader);
}

void Material::clearShaders()
{
    shaders.clear();
    shaderBindings.clear();
    renderTargets.clear();
}

void Material::loadMaterial(const String&) {}

} // namespace Korvid
