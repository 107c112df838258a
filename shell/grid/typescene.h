#pragma once

#include "KorvScene.h"

#include <memory>

namespace Korvid {
class Camera;
class Mesh;
class Texture;
} // namespace Korvid

class type_automaton;

// Draws its grid's cells from the glyph atlas and the pixel layer over them, in window
// pixels, while the grid is the singleton. The glyph mesh is rebuilt only when the cells
// changed and the pixel texture only when the pixels did.
class TypeScene : public Korvid::Scene {
public:
    static constexpr const char* atlas_path = "media/english.png";

    TypeScene(type_automaton* owner, bool virtualScene);
    ~TypeScene() override;

    // The camera is not used.
    void Render(Korvid::Camera* camera) override;
    // Appends the glyph quad of code `c` at the cell to glyphMesh.
    void clipush(int col, int row, unsigned char c);

    // The glyph atlas, loaded once with nearest filtering and kept for the program's life.
    static Korvid::Texture* english();

    type_automaton* owner;
    std::unique_ptr<Korvid::Mesh> glyphMesh;
    std::unique_ptr<Korvid::Mesh> pixelMesh;
    Korvid::Texture* pixelTexture = nullptr;

private:
    void rebuildGlyphs();
    void refreshPixels();
    void makePixelMesh();
    void drawMesh(Korvid::Mesh* mesh, Korvid::Texture* texture);
};
