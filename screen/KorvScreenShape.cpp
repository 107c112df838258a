/*
 * Builds and draws a flat shape from one mesh polygon. The kind, size and segment fields are the
 * input: buildShapeMesh throws the old geometry away and makes it anew from them, so they have to
 * be set before it runs. Resizing a rectangle and adding outline points edit the polygon in place
 * instead. Gradient colours live in the polygon's vertices, so a rebuild drops them. Render
 * strokes that same mesh after the base class has rendered it.
 */
#include "KorvScreenShape.h"

#include "KorvCoreServices.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"

#include <cmath>

namespace Korvid {

namespace {

constexpr double DEGREES_TO_RADIANS = 0.0174532925;

// Whole degrees between the ellipse's rim points.
int ellipseStep(double segments)
{
    // Written as a negation so that NaN takes this branch too, along with 0 and negative numbers.
    if (!(segments > 0))
        return 1;
    // Rounding up never gives more segments than asked for: 12 give steps of 30 degrees, 7 give 52
    // (51.4 rounded up). Below one segment the quotient passes 360 and may not fit an int, so 361
    // is used, and the loop in buildEllipse then ends after its point at 0 degrees.
    double step = std::ceil(360.0 / segments);
    return step <= 360 ? static_cast<int>(step) : 361;
}

} // namespace

ScreenShape::ScreenShape(int kind, double width, double height, double segments, double spare)
    : ScreenMesh(MESH_QUADS)
{
    shapeType = kind;
    this->width = width;
    this->height = height;
    setHitbox(width, height);
    shapeWidth = width;
    shapeHeight = height;
    shapeSegments = segments;
    shapeSpare = spare;
    lineSmooth = false;
    buildShapeMesh();
    setPositionMode(POSITION_CENTER);
    strokeEnabled = false;
}

ScreenShape& ScreenShape::operator=(const ScreenShape& other)
{
    strokeWidth = other.strokeWidth;
    shapeType = other.shapeType;
    width = other.width;
    height = other.height;
    setHitbox(width, height);
    shapeSegments = other.shapeSegments;
    shapeSpare = other.shapeSpare;
    lineSmooth = other.lineSmooth;
    buildShapeMesh();
    strokeColor = other.strokeColor;
    setPositionMode(POSITION_CENTER);
    strokeEnabled = other.strokeEnabled;
    return *this;
}

void ScreenShape::setShapeType(unsigned int kind)
{
    shapeType = static_cast<int>(kind);
    buildShapeMesh();
}

// The far corners are width - hw, not hw, so a floored half still keeps the full size: width 5
// with hw 2 spans -2 to 3. The width and height fields are read here, so the caller must have
// updated them already.
void ScreenShape::placeRectangleCorners(Polygon* polygon, double hw, double hh) const
{
    polygon->getVertex(0)->set(-hw, -hh, 0);
    polygon->getVertex(1)->set(width - hw, -hh, 0);
    polygon->getVertex(2)->set(width - hw, height - hh, 0);
    polygon->getVertex(3)->set(-hw, height - hh, 0);
}

Polygon* ScreenShape::rectangleQuad() const
{
    if (!mesh || mesh->getPolygonCount() == 0)
        return nullptr;
    Polygon* quad = mesh->getPolygon(0);
    return quad->getVertexCount() >= 4 ? quad : nullptr;
}

void ScreenShape::buildRectangle()
{
    mesh->setMeshType(MESH_QUADS);
    double hw = width * 0.5;
    double hh = height * 0.5;
    if (snapToPixels) {
        hw = std::floor(hw);
        hh = std::floor(hh);
    }
    auto* polygon = new Polygon();
    polygon->addVertex(0, 0, 0, 0, 1);
    polygon->addVertex(0, 0, 0, 1, 1);
    polygon->addVertex(0, 0, 0, 1, 0);
    polygon->addVertex(0, 0, 0, 0, 0);
    placeRectangleCorners(polygon, hw, hh);
    mesh->addPolygon(polygon);
}

void ScreenShape::buildEllipse()
{
    mesh->setMeshType(MESH_TRIANGLE_FAN);
    auto* polygon = new Polygon();
    // The fan's hub is the rim point at 0 degrees, not the centre. The edge back to the hub
    // therefore closes the outline even when the step does not divide 360: with a step of 52 the
    // last point lies at 312 degrees.
    polygon->addVertex(width * 0.5, 0, 0, 1, 0.5);
    int step = ellipseStep(shapeSegments);
    for (int degrees = 0; degrees <= 360; degrees += step) {
        double angle = degrees * DEGREES_TO_RADIANS;
        double c = std::cos(angle);
        double s = std::sin(angle);
        // v runs against y, as in the rectangle: the point at 90 degrees, where y is height / 2,
        // gets v = 0.
        polygon->addVertex(c * width * 0.5, s * height * 0.5, 0, c * 0.5 + 0.5, 1 - (s * 0.5 + 0.5));
    }
    mesh->addPolygon(polygon);
}

void ScreenShape::buildShapeMesh()
{
    mesh->clearMesh();
    // Dropped whatever the new kind is, so that addShapePoint does nothing once the shape is no
    // longer custom.
    customShapePoly.reset();
    switch (shapeType) {
    case SHAPE_RECT:
        buildRectangle();
        break;
    case SHAPE_CIRCLE:
        buildEllipse();
        break;
    case SHAPE_CUSTOM: {
        mesh->setMeshType(MESH_TRIANGLE_FAN);
        auto* outline = new Polygon();
        mesh->addPolygon(outline);
        customShapePoly = std::make_unique<Watched<Polygon>>(outline);
        break;
    }
    default:
        break;
    }
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

void ScreenShape::setShapeSize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    setHitbox(newWidth, newHeight);
    // Moving the corners keeps the quad's texture coordinates and vertex colours, so a sprite's
    // cell and a gradient survive the resize. A rebuild would start again from the whole texture.
    Polygon* quad = shapeType == SHAPE_RECT ? rectangleQuad() : nullptr;
    if (quad) {
        placeRectangleCorners(quad, std::floor(newWidth * 0.5), std::floor(newHeight * 0.5));
        mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
    } else {
        buildShapeMesh();
    }
    rebuildTransformMatrix();
    dirtyMatrix(true);
}

void ScreenShape::setGradient(double r1, double g1, double b1, double a1, double r2, double g2, double b2, double a2)
{
    if (mesh->getPolygonCount() == 0)
        return;
    mesh->useVertexColors = true;
    Polygon* polygon = mesh->getPolygon(0);
    for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
        polygon->getVertex(i)->useVertexColor = true;
    auto paint = [&](unsigned int i, bool first) {
        if (first)
            polygon->getVertex(i)->vertexColor.setColor(r1, g1, b1, a1);
        else
            polygon->getVertex(i)->vertexColor.setColor(r2, g2, b2, a2);
    };
    // placeRectangleCorners puts vertices 0 and 1 on the edge at y = -hh and vertices 2 and 3 on
    // the opposite one. In the ellipse vertex 0 is the hub, so colour 1 fades out from a point on
    // the rim.
    if (shapeType == SHAPE_RECT) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
            paint(i, i < 2);
    } else if (shapeType == SHAPE_CIRCLE) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
            paint(i, i == 0);
    }
    mesh->dirtyArray(RENDER_ARRAY_COLORS);
}

void ScreenShape::clearGradient()
{
    if (mesh->getPolygonCount() > 0) {
        Polygon* polygon = mesh->getPolygon(0);
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
            polygon->getVertex(i)->useVertexColor = false;
    }
    mesh->useVertexColors = false;
}

void ScreenShape::addShapePoint(double x, double y)
{
    Polygon* outline = customShapePoly ? customShapePoly->get() : nullptr;
    if (!outline)
        return;
    // The points form a triangle fan around the first one added, so every later edge should be
    // visible from that point. Fewer than three points make no triangle.
    outline->addVertex(x, y, 0, 0, 0);
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
    mesh->dirtyArray(RENDER_ARRAY_TEXCOORDS);
}

void ScreenShape::Render()
{
    ScreenMesh::Render();
    if (!strokeEnabled)
        return;
    Renderer* target = CoreServices::getInstance()->getRenderer();
    // The stroke is plain colour, so no texture may stay bound from an earlier draw.
    target->setTexture(nullptr);
    if (lineSmooth)
        target->setLineSmooth(true);
    target->setLineSize(strokeWidth);
    target->setVertexColor(strokeColor.r, strokeColor.g, strokeColor.b, strokeColor.a);
    // The render mode goes back to whatever it was before, while line size and smoothing are reset
    // to fixed values, 1.0 and off.
    int previousMode = target->getRenderMode();
    target->setRenderMode(RENDER_WIREFRAME);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
    target->drawArrays(mesh->getMeshType());
    target->setRenderMode(previousMode);
    target->setLineSize(1.0);
    target->setLineSmooth(false);
}

} // namespace Korvid
