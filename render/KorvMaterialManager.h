#pragma once

#include <vector>

namespace Korvid {

class KorvidShaderModule;

// Makes and keeps textures, shaders and materials. So far it holds the installed
// shader modules and takes the per-frame update.
class MaterialManager {
public:
    MaterialManager() = default;
    ~MaterialManager() = default;

    // Advances the managed textures by the frame's elapsed milliseconds.
    void Update(int elapsed);

    void addShaderModule(KorvidShaderModule* module);

    bool premultiplyAlphaOnLoad = false;

private:
    std::vector<KorvidShaderModule*> shaderModules;
};

} // namespace Korvid
