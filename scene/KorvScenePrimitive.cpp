/*
 * Fills the empty quad mesh made by the base constructor with one generated shape and sets the
 * bounding box to match. The size values change meaning with the kind, so each case pairs its own
 * generator call with its own box.
 */
#include "KorvScenePrimitive.h"

#include "KorvMesh.h"

#include <limits>

namespace Korvid {

namespace {

// Truncated towards zero; a value no int holds (or NaN) counts as no segments.
int segments(double value)
{
    // Written as a negated range test because NaN fails both comparisons and so lands here. The
    // range also keeps the cast defined: 12.9 gives 12, -0.5 gives 0, and -3 is turned into 0
    // here.
    if (!(value > -1.0 && value < static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(value);
}

} // namespace

ScenePrimitive::ScenePrimitive(int type, double a, double b, double c, double d, double)
    : SceneMesh(MESH_QUADS)
{
    switch (type) {
    case PRIMITIVE_BOX:
        mesh->createBox(a, b, c);
        bBox = Vector3(a, b, c);
        break;
    case PRIMITIVE_PLANE:
        mesh->createPlane(a, b);
        bBox = Vector3(a, 0, b);
        break;
    case PRIMITIVE_SPHERE:
        mesh->createSphere(a, segments(b), segments(c));
        // The box holds full extents, not half ones: radius 3 gives 6 x 6 x 6.
        bBox = Vector3(2 * a, 2 * a, 2 * a);
        break;
    case PRIMITIVE_CYLINDER:
    case PRIMITIVE_UNCAPPED_CYLINDER:
        mesh->createCylinder(a, b, segments(c), type == PRIMITIVE_CYLINDER);
        // Height comes first in the size values but goes on the y axis: a = 2 and b = 0.5 give a
        // box of 1 x 2 x 1.
        bBox = Vector3(2 * b, a, 2 * b);
        break;
    case PRIMITIVE_CONE:
        mesh->createCone(a, b, segments(c));
        bBox = Vector3(2 * b, a, 2 * b);
        break;
    case PRIMITIVE_VPLANE:
        mesh->createVPlane(a, b);
        bBox = Vector3(a, b, 0);
        break;
    case PRIMITIVE_TORUS:
        mesh->createTorus(a, b, segments(c), segments(d));
        bBox = Vector3(2 * a, b, 2 * a);
        break;
    default:
        break;
    }
}

} // namespace Korvid
