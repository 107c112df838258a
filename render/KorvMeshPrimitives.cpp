/*
 * Builds ready-made shapes face by face into a mesh: flat and upright rectangles, box, cone,
 * cylinder, sphere and torus. For positive sizes the corners of a face run counter-clockwise as
 * seen from outside the solid, which is what makes computed normals point outwards. Shapes laid
 * out from a corner or a base are then shifted to centre them on the origin. Each builder ends in
 * finishPrimitive, which must come after the shift because it records the final positions as the
 * rest pose.
 */
#include "KorvMesh.h"

#include "KorvCountCap.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Korvid {

namespace {

constexpr double PI = 3.14159265;
constexpr double TWO_PI = 6.2831853;
// A corner of a primitive's face: position and texture coordinate.
struct Corner {
    double x, y, z;
    double u, v;
};

void appendFace(Mesh& mesh, std::initializer_list<Corner> corners)
{
    // Each corner becomes a vertex of its own, even where faces meet, so neighbouring faces can
    // hold different normals and texture coordinates at the same point.
    Polygon* polygon = new Polygon();
    for (const Corner& c : corners)
        polygon->addVertex(c.x, c.y, c.z, c.u, c.v);
    mesh.addPolygon(polygon);
}

Corner at(const Vector3& position, double u, double v)
{
    return Corner{position.x, position.y, position.z, u, v};
}

int cappedSegments(int segments)
{
    return cappedCount(segments, Mesh::MAX_SEGMENTS, "Primitive segments");
}

} // namespace

// Moves the vertices of every polygon the mesh holds, so polygons present before a builder ran are
// moved along with the new ones.
void Mesh::shiftVertices(const Vector3& offset)
{
    for (auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            Vertex* vertex = polygon->getVertex(i);
            vertex->x += offset.x;
            vertex->y += offset.y;
            vertex->z += offset.z;
        }
    }
}

void Mesh::finishPrimitive()
{
    // Normals have to be ready before the loop below, which copies them into restNormal.
    calculateNormals(true, 90);
    for (auto& polygon : polygons) {
        polygon->calculateTangent();
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            Vertex* vertex = polygon->getVertex(i);
            // The rest pose is a separate copy, so later changes to the vertex's position or
            // normal leave it as it is here.
            vertex->restPosition = *vertex;
            vertex->restNormal = vertex->normal;
        }
    }
    dirtyVertexStreams();
}

void Mesh::createPlane(double width, double depth)
{
    appendFace(*this, {{0, 0, depth, 0, 0}, {width, 0, depth, 1, 0}, {width, 0, 0, 1, 1}, {0, 0, 0, 0, 1}});
    // Half the size is taken off each axis: a width of 4 turns x from 0..4 into -2..2.
    shiftVertices(Vector3(width * -0.5, 0, depth * -0.5));
    finishPrimitive();
}

void Mesh::createVPlane(double width, double height)
{
    appendFace(*this, {{0, 0, 0, 0, 0}, {width, 0, 0, 1, 0}, {width, height, 0, 1, 1}, {0, height, 0, 0, 1}});
    shiftVertices(Vector3(width * -0.5, height * -0.5, 0));
    finishPrimitive();
}

void Mesh::createBox(double w, double h, double d)
{
    // The faces follow in the order bottom, top, z = 0, z = d, x = 0, x = w. They add 24 vertices,
    // because the eight corner points are not shared between faces.
    appendFace(*this, {{w, 0, d, 1, 1}, {0, 0, d, 1, 0}, {0, 0, 0, 0, 0}, {w, 0, 0, 0, 1}});
    appendFace(*this, {{w, h, d, 1, 1}, {w, h, 0, 1, 0}, {0, h, 0, 0, 0}, {0, h, d, 0, 1}});
    appendFace(*this, {{0, h, 0, 0, 1}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}, {0, 0, 0, 0, 0}});
    appendFace(*this, {{0, 0, d, 0, 0}, {w, 0, d, 1, 0}, {w, h, d, 1, 1}, {0, h, d, 0, 1}});
    appendFace(*this, {{0, 0, d, 0, 1}, {0, h, d, 1, 1}, {0, h, 0, 1, 0}, {0, 0, 0, 0, 0}});
    appendFace(*this, {{w, 0, d, 0, 1}, {w, 0, 0, 1, 1}, {w, h, 0, 1, 0}, {w, h, d, 0, 0}});
    shiftVertices(Vector3(w * -0.5, h * -0.5, d * -0.5));
    finishPrimitive();
}

void Mesh::createCone(double height, double radius, int segments)
{
    segments = cappedSegments(segments);
    setMeshType(MESH_TRIANGLES);
    // With 0 segments the step stays 0 instead of dividing by zero; the loop then runs for i = 0
    // alone and adds no face.
    double step = segments > 0 ? TWO_PI / segments : 0;
    double px = 0, pz = 0;
    for (int i = 0; i <= segments; ++i) {
        // The angle is narrowed to float, so sine and cosine are also taken in single precision.
        // It starts on the +z axis and turns towards +x: with 4 segments the rim runs through (0,
        // r), (r, 0), (0, -r), (-r, 0) in (x, z) and back to the start.
        float angle = static_cast<float>(i * step);
        double x = std::sin(angle) * radius;
        double z = std::cos(angle) * radius;
        // The first pass only records a rim point. Each later one closes a wedge from the previous
        // point to this one, with a side triangle up to the tip and a base triangle whose reversed
        // rim order makes it face down.
        if (i > 0) {
            appendFace(*this, {{px, 0, pz, 0, 0}, {x, 0, z, 1, 0}, {0, height, 0, 1, 1}});
            appendFace(*this, {{x, 0, z, 1, 1}, {px, 0, pz, 1, 1}, {0, 0, 0, 0, 0}});
        }
        px = x;
        pz = z;
    }
    shiftVertices(Vector3(0, height * -0.5, 0));
    finishPrimitive();
}

void Mesh::createCylinder(double height, double radius, int segments, bool capped)
{
    segments = cappedSegments(segments);
    setMeshType(MESH_TRIANGLES);
    double step = segments > 0 ? TWO_PI / segments : 0;
    // Cap texture coordinates: u from z, v from x.
    auto capUV = [radius](double a, double b) { return Vector2(b / radius * 0.5 + 0.5, a / radius * 0.5 + 0.5); };
    double px = 0, pz = 0, pv = 0;
    for (int i = 0; i <= segments; ++i) {
        double angle = i * step;
        // This fraction of the turn is used as the horizontal texture coordinate. The closing
        // point gets 1 rather than 0, so with 4 segments the last wall strip spans 0.75 to 1
        // instead of running backwards across the whole texture.
        double v = static_cast<double>(i) / segments;
        double x = std::sin(angle) * radius;
        double z = std::cos(angle) * radius;
        if (i > 0) {
            appendFace(*this, {{px, 0, pz, pv, 0}, {x, 0, z, v, 0}, {x, height, z, v, 1}});
            appendFace(*this, {{x, height, z, v, 1}, {px, height, pz, pv, 1}, {px, 0, pz, pv, 0}});
            if (capped) {
                // Dividing by the radius maps -radius..radius to 0..1: the rim point x = radius, z
                // = 0 gets (0.5, 1), and the cap's centre is (0.5, 0.5).
                Vector2 previousUV = capUV(px, pz), currentUV = capUV(x, z);
                appendFace(*this,
                    {{px, height, pz, previousUV.x, previousUV.y}, {x, height, z, currentUV.x, currentUV.y},
                        {0, height, 0, 0.5, 0.5}});
                appendFace(*this,
                    {{px, 0, pz, previousUV.x, previousUV.y}, {0, 0, 0, 0.5, 0.5},
                        {x, 0, z, currentUV.x, currentUV.y}});
            }
        }
        px = x;
        pz = z;
        pv = v;
    }
    shiftVertices(Vector3(0, height * -0.5, 0));
    finishPrimitive();
}

void Mesh::createSphere(double radius, int rings, int segments)
{
    rings = cappedSegments(rings);
    segments = cappedSegments(segments);
    setMeshType(MESH_TRIANGLES);
    if (rings >= 1 && segments >= 1) {
        const int R = rings, S = segments;
        std::vector<std::vector<Vector3>> grid(R + 1, std::vector<Vector3>(S));
        for (int j = 0; j < S; ++j) {
            // Both poles are stored once per column, so the face loop can index them like any
            // other ring, and all columns meet in exactly the same point.
            grid[0][j] = Vector3(0, -radius, 0);
            grid[R][j] = Vector3(0, radius, 0);
        }
        for (int i = 1; i < R; ++i) {
            // Rings climb from the lower pole: with R = 4, ring 1 has phi at 45 degrees, giving a
            // height of about -0.707 * radius and a ring radius of about 0.707 * radius.
            double phi = (static_cast<double>(i) / R) * PI;
            double y = -radius * std::cos(phi);
            double rho = radius * std::sin(phi);
            for (int j = 0; j < S; ++j) {
                double theta = (2.0 * j / S) * PI;
                grid[i][j] = Vector3(rho * std::cos(theta), y, rho * std::sin(theta));
            }
        }
        for (int i = 1; i <= R; ++i) {
            double vC = static_cast<double>(i) / R;
            double vP = static_cast<double>(i - 1) / R;
            for (int j = 0; j < S; ++j) {
                // Column 0 is joined to the last column, which closes the sphere. Its own u then
                // counts as 1: with S = 4, the strip at j = 0 runs from 0.75 to 1, and the one at
                // j = 1 from 0 to 0.25.
                int k = (j + S - 1) % S;
                double uC = j == 0 ? 1.0 : static_cast<double>(j) / S;
                double uP = j == 0 ? static_cast<double>(S - 1) / S : static_cast<double>(j - 1) / S;
                // In the top band this triangle would have two corners at the upper pole and no
                // area, so it is left out.
                if (i < R)
                    appendFace(*this, {at(grid[i - 1][k], uP, vP), at(grid[i][k], uP, vC), at(grid[i][j], uC, vC)});
                // Likewise the bottom band skips the triangle with two corners at the lower pole.
                // In total 2 * S * (R - 1) triangles result, 8 for R = 2 and S = 4, and none for R
                // = 1.
                if (i > 1)
                    appendFace(*this, {at(grid[i - 1][j], uC, vP), at(grid[i - 1][k], uP, vP), at(grid[i][j], uC, vC)});
            }
        }
    }
    finishPrimitive();
}

void Mesh::createTorus(double radius, double tubeRadius, int rings, int segments)
{
    rings = cappedSegments(rings);
    segments = cappedSegments(segments);
    setMeshType(MESH_TRIANGLES);
    if (rings >= 1 && segments >= 1) {
        const int R = rings, S = segments;
        std::vector<std::vector<Vector3>> grid(R, std::vector<Vector3>(S));
        for (int i = 0; i < R; ++i) {
            double phi = (static_cast<double>(i) / R) * 2 * PI;
            for (int j = 0; j < S; ++j) {
                double theta = (static_cast<double>(j) / S) * 2 * PI;
                // Distance from the y axis: with radius 3 and tubeRadius 1 it runs from 4 on the
                // outer side to 2 on the inner side.
                double d = radius + tubeRadius * std::cos(theta);
                grid[i][j] = Vector3(d * std::cos(phi), tubeRadius * std::sin(theta), d * std::sin(phi));
            }
        }
        for (int m = 1; m <= R; ++m) {
            const std::vector<Vector3>& previous = grid[m - 1];
            // The last pass wraps to ring 0 for positions while uC still reaches 1, so the texture
            // ends cleanly at the seam. The index n and vN do the same around the tube.
            const std::vector<Vector3>& current = grid[m % R];
            double uP = static_cast<double>(m - 1) / R, uC = static_cast<double>(m) / R;
            for (int j = 0; j < S; ++j) {
                int n = (j + 1) % S;
                double vJ = static_cast<double>(j) / S, vN = static_cast<double>(j + 1) / S;
                appendFace(*this, {at(previous[n], uP, vN), at(current[j], uC, vJ), at(previous[j], uP, vJ)});
                appendFace(*this, {at(current[j], uC, vJ), at(previous[n], uP, vN), at(current[n], uC, vN)});
            }
        }
    }
    finishPrimitive();
}

} // namespace Korvid
