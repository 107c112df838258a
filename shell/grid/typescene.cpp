/*
 * Draws one character grid and the pixel layer over it, in window pixels. Render does nothing
 * unless its owner is the singleton; otherwise it refreshes the shared scale, rebuilds whatever
 * the owner's dirty marks ask for, and draws glyphs before pixels so that the pixels end up on
 * top. The marks link the two classes: grid writes set screen_dirty, and the rebuild here clears
 * it, so an unchanged grid reuses its mesh and texture from frame to frame.
 */
#include "typescene.h"

#include "KorvCoreServices.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvTexture.h"
#include "KorvWatched.h"
#include "type_automaton.h"

namespace {

constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 8;
constexpr double kAtlasCell = 1.0 / 16;
// The glyph fills the left 7/8 of its atlas cell.
constexpr double kGlyphU = 7.0 / 128;
constexpr unsigned char kSpace = ' ';

Korvid::Renderer* hubRenderer()
{
    return Korvid::CoreServices::getInstance()->getRenderer();
}

} // namespace

TypeScene::TypeScene(type_automaton* owner, bool virtualScene)
    : Korvid::Scene(virtualScene)
    , owner(owner)
    , glyphMesh(std::make_unique<Korvid::Mesh>(Korvid::MESH_QUADS))
{
}

TypeScene::~TypeScene()
{
    // The texture is a plain pointer released through the renderer, unlike the meshes, which their
    // unique_ptrs free.
    if (pixelTexture)
        hubRenderer()->destroyTexture(pixelTexture);
}

Korvid::Texture* TypeScene::english()
{
    // The manager the atlas was last asked of, while it lives; a load that failed is not
    // retried there (a later manager made where a deleted one was is asked again).
    static Korvid::Watched<Korvid::MaterialManager> askedManager;
    Korvid::MaterialManager* manager = Korvid::CoreServices::getInstance()->getMaterialManager();
    if (Korvid::Texture* loaded = manager->getTextureByResourcePath(atlas_path))
        return loaded;
    // This manager was already asked and still lacks the atlas, so its default texture stands in
    // and the file is not read again each frame.
    if (askedManager.get() == manager)
        return manager->getTextureByResourcePath(Korvid::ResourceManager::DEFAULT_TEXTURE_NAME);
    askedManager = manager;
    // Set before the load so that the atlas is created with this filtering.
    hubRenderer()->setTextureFilteringMode(0);
    return manager->createTextureFromFile(atlas_path, true, false);
}

void TypeScene::clipush(int col, int row, unsigned char c)
{
    // With a factor of 2 and the corner at 0, 0, cell 39, 23 starts at 546, 368 and ends at 560,
    // 384, exactly the far corner of the scaled pixel layer.
    const double f = col40factor;
    const double x = kGlyphWidth * f * col + col40xo;
    const double y = kGlyphHeight * f * row + col40yo;
    // The low four bits pick the atlas column and the high four the row, with row 0 at the highest
    // v. Code 65 is column 1, row 4: u is 1/16 and v is 11/16, and the quad's top edge takes
    // 12/16.
    const double u = (c % 16) * kAtlasCell;
    const double v = (15 - c / 16) * kAtlasCell;
    auto* quad = new Korvid::Polygon();
    quad->addVertex(x, y, 0, u, v + kAtlasCell);
    quad->addVertex(x + kGlyphWidth * f, y, 0, u + kGlyphU, v + kAtlasCell);
    quad->addVertex(x + kGlyphWidth * f, y + kGlyphHeight * f, 0, u + kGlyphU, v);
    quad->addVertex(x, y + kGlyphHeight * f, 0, u, v);
    glyphMesh->addPolygon(quad);
}

void TypeScene::rebuildGlyphs()
{
    glyphMesh->clearMesh();
    for (int row = 0; row < type_automaton::rows; ++row) {
        for (int col = 0; col < type_automaton::columns; ++col) {
            const unsigned char c = owner->cells[static_cast<size_t>(row * type_automaton::columns + col)];
            // Only the plain space is skipped; a space with the inverse bit (160) still gets its
            // quad.
            if (c != kSpace)
                clipush(col, row, c);
        }
    }
    glyphMesh->dirtyArrays();
    owner->screen_dirty = false;
}

void TypeScene::makePixelMesh()
{
    const double f = col40factor;
    const double right = col40xo + type_automaton::pixel_width * f;
    const double bottom = col40yo + type_automaton::pixel_height * f;
    pixelMesh = std::make_unique<Korvid::Mesh>(Korvid::MESH_QUADS);
    auto* quad = new Korvid::Polygon();
    quad->addVertex(col40xo, col40yo, 0, 0, 0);
    quad->addVertex(right, col40yo, 0, 1, 0);
    quad->addVertex(right, bottom, 0, 1, 1);
    quad->addVertex(col40xo, bottom, 0, 0, 1);
    pixelMesh->addPolygon(quad);
}

void TypeScene::refreshPixels()
{
    Korvid::Renderer* renderer = hubRenderer();
    if (pixelTexture)
        renderer->destroyTexture(pixelTexture);
    // Stays null when the layer has no usable size, which makes Render skip the pixel pass.
    pixelTexture = nullptr;
    const int width = owner->usable_width();
    const int height = owner->usable_height();
    if (width > 0 && height > 0) {
        pixelTexture = renderer->createTexture(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
            reinterpret_cast<char*>(owner->pixels.data()), true, false, 1);
    }
    if (!pixelMesh)
        makePixelMesh();
    owner->gfx_dirty = false;
}

void TypeScene::drawMesh(Korvid::Mesh* mesh, Korvid::Texture* texture)
{
    Korvid::Renderer* renderer = hubRenderer();
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(texture);
    renderer->pushDataArrayForMesh(mesh, Korvid::RENDER_ARRAY_POSITIONS);
    renderer->pushDataArrayForMesh(mesh, Korvid::RENDER_ARRAY_TEXCOORDS);
    renderer->drawArrays(mesh->getMeshType());
}

void TypeScene::Render(Korvid::Camera*)
{
    // A grid that is not shown keeps its dirty marks, so its changes are picked up once it is the
    // singleton.
    if (owner != type_automaton::singleton())
        return;
    Korvid::Renderer* renderer = hubRenderer();
    renderer->loadIdentity();
    renderer->setOrthoMode(renderer->getXRes(), renderer->getYRes(), false);
    // Must come before rebuildGlyphs, because clipush writes the current scale and corner into the
    // vertices.
    owner->rinse_offset();
    if (owner->screen_dirty)
        rebuildGlyphs();
    drawMesh(glyphMesh.get(), english());
    if (owner->gfx_dirty)
        refreshPixels();
    if (pixelTexture)
        drawMesh(pixelMesh.get(), pixelTexture);
    renderer->setPerspectiveMode();
}
