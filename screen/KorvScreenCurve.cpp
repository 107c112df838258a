/*
 * Samples the curve once, at construction, into a single polygon that becomes the shape's mesh.
 */
#include "KorvScreenCurve.h"

#include "KorvBezierCurve.h"
#include "KorvCountCap.h"
#include "KorvMesh.h"

namespace Korvid {

ScreenCurve::ScreenCurve(BezierCurve* curve, int pointCount)
    : ScreenShape(SHAPE_CUSTOM, 0, 0, 0, 0)
    , numVertices(cappedCount(pointCount, MAX_POINTS, "Curve outline points"))
{
    mesh->setMeshType(MESH_TRIANGLE_FAN);
    auto* outline = new Polygon();
    double step = 1.0 / numVertices;
    // With 4 points, t takes 1, 0.75, 0.5 and 0.25; t = 0 is not sampled.
    double t = 1;
    for (int i = 0; i < numVertices; ++i) {
        Vector3 point = curve->getPointAt(t);
        outline->addVertex(point.x, point.y, 0);
        t -= step;
    }
    mesh->addPolygon(outline);
}

} // namespace Korvid
