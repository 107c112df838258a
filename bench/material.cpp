/*
 * Measures how long it takes to resolve the eight parameters of a material 10,000 times, with no
 * renderer involved. The shader holds the declared parameters and their defaults, one binding
 * belongs to the material and another stands for a single draw. The module walks the declared
 * parameters, looks each up by name in both bindings and adds the winning value to a sum, which
 * keeps the work from being optimised away. The defaults are created before the loop and must live
 * until it ends.
 */
#include "KorvMaterial.h"
#include "KorvModule.h"
#include "KorvProgramParam.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Korvid;

namespace {

// A binding that keeps typed values for its parameters, as a module's binding does.
class ValueBinding : public ShaderBinding {
public:
    explicit ValueBinding(Shader* shader)
        : ShaderBinding(shader)
    {
    }
    void addParam(const String& typeName, const String& name, const String& valueText) override
    {
        // The type name picks the type, and the value is parsed from its text here, once, so that
        // later lookups find typed data and need no parsing.
        const int32_t type = ProgramParam::paramTypeForName(typeName);
        addOwnedLocalParam(name, ProgramParam::createSharedValue(type, valueText), type);
    }
};

class ValueShader : public Shader {
public:
    ValueShader()
        : Shader(MODULE_SHADER)
    {
    }
    Made<ShaderBinding> createBinding() override { return new ValueBinding(this); }
};

// Resolves every parameter of a pass the way a shader module does before a draw: the
// per-draw binding wins over the material's, which wins over the declared default.
class ResolvingModule : public KorvidShaderModule {
public:
    // The benchmark neither loads nor creates anything through the module, so these overrides
    // return empty results.
    bool acceptsExtension(const String&) override { return false; }
    Resource* createProgramFromFile(const String&, const String&) override { return nullptr; }
    String getShaderType() override { return "bench"; }
    Shader* createShader(TiXmlNode*) override { return nullptr; }
    void clearShader() override {}
    void reloadPrograms() override {}

    bool applyShaderMaterial(
        Renderer*, Material* material, ShaderBinding* localOptions, unsigned int shaderIndex) override
    {
        Shader* shader = material->getShader(shaderIndex);
        ShaderBinding* binding = material->getShaderBinding(shaderIndex);
        for (const ProgramParam& param : shader->fpParams) {
            void* value = param.defaultData;
            // Both bindings are searched even when the first has a match, so one call makes 16
            // lookups by name for eight parameters. The later assignment wins, which gives the
            // per-draw value priority.
            if (LocalShaderParam* own = binding->getLocalParamByName(param.name))
                value = own->data;
            if (LocalShaderParam* perDraw = localOptions->getLocalParamByName(param.name))
                value = perDraw->data;
            // The data is untyped, so the cast relies on paramType naming the type it was created
            // with. Null values and other types add nothing.
            if (value && param.paramType == PARAM_NUMBER)
                sum += *static_cast<double*>(value);
            else if (value && param.paramType == PARAM_COLOR)
                sum += static_cast<Color*>(value)->r;
        }
        return true;
    }

    double sum = 0;
};

void ApplyMaterialWith8Parameters10000Times(benchmark::State& state)
{
    ValueShader shader;
    for (int i = 0; i < 8; ++i) {
        ProgramParam param;
        param.name = ("parameter" + std::to_string(i)).c_str();
        param.typeName = i % 2 ? "Color" : "Number";
        param.valueText = i % 2 ? "0.5 0.5 0.5 1" : "0.5";
        param.paramType = ProgramParam::paramTypeForName(param.typeName);
        param.defaultData = ProgramParam::createValue(param.paramType, param.valueText);
        shader.fpParams.push_back(param);
    }
    Material material("bench");
    // No value is added to the material's binding here, so defaults apply except for parameter6,
    // which the per-draw binding sets to 2. One call adds 3 * 0.5 + 2 for the numbers and 4 * 0.5
    // for the colors, 5.5 in all.
    material.addShader(&shader, shader.createBinding());
    ValueBinding perDraw(&shader);
    perDraw.addParam("Number", "parameter6", "2");
    ResolvingModule module;

    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            module.applyShaderMaterial(nullptr, &material, &perDraw, 0);
        benchmark::DoNotOptimize(module.sum);
    }
    // The vector's entries hold the raw pointers made by createValue, so they are freed by hand,
    // each with its own type and only after the last call that reads them.
    for (ProgramParam& param : shader.fpParams)
        ProgramParam::deleteValue(param.paramType, param.defaultData);
}
BENCHMARK(ApplyMaterialWith8Parameters10000Times)->Unit(benchmark::kMicrosecond);

} // namespace
