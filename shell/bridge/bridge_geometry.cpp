// The script bridge's ready-made scene meshes.
#include "bridge.h"

#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvSceneMesh.h"
#include "KorvVertex.h"

#include <array>

namespace {

// One vertex of a ready-made quad: position and texture coordinate.
struct QuadVertex {
    double x, y, z, u, v;
};

using Quad = std::array<QuadVertex, 4>;

// Adds the quad moved by `shift`, so callers can write corners from 0 up to the size. The mesh
// keeps the polygon; the returned pointer is only for further changes to it.
Korvid::Polygon* addQuad(Korvid::Mesh& mesh, const Quad& quad, const Korvid::Vector3& shift)
{
    auto* polygon = new Korvid::Polygon();
    for (const QuadVertex& corner : quad)
        polygon->addVertex(corner.x + shift.x, corner.y + shift.y, corner.z + shift.z, corner.u, corner.v);
    mesh.addPolygon(polygon);
    return polygon;
}

// Marks the vertex arrays as changed; both builders call it last, once normals and tangents are
// set.
void dirtyVertexArrays(Korvid::Mesh& mesh)
{
    for (int type : {Korvid::RENDER_ARRAY_POSITIONS, Korvid::RENDER_ARRAY_COLORS, Korvid::RENDER_ARRAY_NORMALS,
             Korvid::RENDER_ARRAY_TEXCOORDS, Korvid::RENDER_ARRAY_TANGENTS})
        mesh.dirtyArray(static_cast<unsigned int>(type));
}

} // namespace

Korvid::SceneMesh* project_bridge::uprightBox(double a, double b, double c, bool unitUV)
{
    // The texture extent of each side: without unitUV, a 2 x 3 x 4 box has u 0..2 and v 0..3 on
    // its z faces.
    const double ua = unitUV ? 1 : a;
    const double ub = unitUV ? 1 : b;
    const double uc = unitUV ? 1 : c;
    const Quad quads[] = {
        {{{a, 0, c, 0, ua}, {0, 0, c, 0, 0}, {0, 0, 0, uc, 0}, {a, 0, 0, uc, ua}}},
        {{{a, b, c, ua, 0}, {a, b, 0, ua, uc}, {0, b, 0, 0, uc}, {0, b, c, 0, 0}}},
        {{{0, b, 0, ua, ub}, {a, b, 0, 0, ub}, {a, 0, 0, 0, 0}, {0, 0, 0, ua, 0}}},
        {{{0, 0, c, 0, 0}, {a, 0, c, ua, 0}, {a, b, c, ua, ub}, {0, b, c, 0, ub}}},
        {{{0, 0, c, ub, 0}, {0, b, c, ub, uc}, {0, b, 0, 0, uc}, {0, 0, 0, 0, 0}}},
        {{{a, 0, c, 0, 0}, {a, 0, 0, uc, 0}, {a, b, 0, uc, ub}, {a, b, c, 0, ub}}},
    };
    auto* box = new Korvid::SceneMesh(Korvid::MESH_QUADS);
    Korvid::Mesh& mesh = *box->getMesh();
    // Moves the corners from 0..size to -size/2..size/2: for a = 2, x runs from -1 to 1.
    const Korvid::Vector3 centre(-a / 2, -b / 2, -c / 2);
    for (const Quad& quad : quads)
        addQuad(mesh, quad, centre);
    mesh.calculateNormals(true, 90);
    mesh.calculateTangents();
    dirtyVertexArrays(mesh);
    box->bBox = Korvid::Vector3(a, b, c);
    return box;
}

Korvid::SceneMesh* project_bridge::normalPlane(double w, double h, double u, double v, bool oneSided)
{
    // The normals come from the front face of a box of the plane's size.
    Korvid::Mesh normals(Korvid::MESH_QUADS);
    normals.createBox(w, h, 1.0);
    // Points into the local mesh, so its normals must be copied before this method returns.
    const Korvid::Polygon* front = normals.getPolygon(2);

    auto* plane = new Korvid::SceneMesh(Korvid::MESH_QUADS);
    Korvid::Mesh& mesh = *plane->getMesh();
    const Korvid::Vector3 centre(-w / 2, -h / 2, 0);
    // The second quad covers the same corners in the opposite winding, with u mirrored: at x = 0
    // it is 0 here and `u` there.
    std::vector<Quad> quads = {{{{0, h, 0, 0, v}, {w, h, 0, u, v}, {w, 0, 0, u, 0}, {0, 0, 0, 0, 0}}}};
    if (!oneSided)
        quads.push_back({{{0, 0, 0, u, 0}, {w, 0, 0, 0, 0}, {w, h, 0, 0, v}, {0, h, 0, u, v}}});
    for (const Quad& quad : quads) {
        Korvid::Polygon* polygon = addQuad(mesh, quad, centre);
        // Normals are matched by corner index, on both quads.
        for (unsigned int j = 0; j < 4; ++j)
            polygon->getVertex(j)->normal = front->getVertex(j)->normal;
    }
    mesh.calculateTangents();
    dirtyVertexArrays(mesh);
    // The plane is flat, but its bounding box gets a small depth instead of 0.
    plane->bBox = Korvid::Vector3(w, h, 0.1);
    return plane;
}
