#pragma once

#include "KorvFollowed.h"
#include "KorvMade.h"
#include "KorvScreenEntity.h"
#include "KorvShared.h"
#include "KorvString.h"
#include "KorvWatched.h"

namespace Korvid {

class Image;
class Mesh;
class Texture;

// A 2D entity that draws a mesh, textured or not, under its transform. A mesh deleted
// elsewhere gives way to an empty mesh of its own; a texture deleted elsewhere is let go of.
class ScreenMesh : public ScreenEntity {
public:
    // Takes the mesh over and fits the hit box to its vertices.
    explicit ScreenMesh(Mesh* mesh);
    // A new empty mesh of that mesh type; the hit box keeps the entity default.
    explicit ScreenMesh(int meshType);
    // A mesh read from a mesh file; the hit box keeps the entity default.
    explicit ScreenMesh(const String& fileName);
    ~ScreenMesh() override;
    ScreenMesh(const ScreenMesh&) = delete;
    ScreenMesh& operator=(const ScreenMesh&) = delete;

    static Made<ScreenMesh> ScreenMeshWithType(int meshType);
    static Made<ScreenMesh> ScreenMeshWithMesh(Shared<Mesh> mesh);

    Mesh* getMesh() const { return mesh; }
    Texture* getTexture() const { return texture; }
    // The texture stays the material manager's (or the caller's); once it ends, the mesh is
    // drawn untextured.
    void setTexture(Texture* newTexture);
    // Through the material manager: one texture per file, the default one for an unreadable file.
    void loadTexture(const String& fileName);
    void loadTexture(Image* image);
    // The hit box becomes the bounding rectangle of the vertices; unchanged without vertices.
    void updateHitBox();

    void Render() override;

    bool lineSmooth = false;
    // The entity deletes its mesh with itself.
    bool ownsMesh = true;
    double lineWidth = 1.0;

protected:
    // Pushes colours (when the mesh uses them), positions and texture coordinates and draws.
    void drawMeshArrays(Renderer* target);

    // Never null; owned while ownsMesh is set, watched by meshWatch.
    Mesh* mesh = nullptr;
    // Not owned: the material manager's or a script's, watched.
    Watched<Texture> texture;

private:
    void useMesh(Mesh* newMesh);
    void forgetMesh();

    Followed<&ScreenMesh::forgetMesh> meshWatch{this};
};

} // namespace Korvid
