#pragma once

#include "KorvColor.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"
#include "KorvWatched.h"

#include <memory>

namespace Korvid {

// The shape kinds a ScreenShape builds; any other value builds an empty mesh.
enum ScreenShapeType {
    SHAPE_RECT = 1,
    SHAPE_CIRCLE = 2,
    SHAPE_CUSTOM = 4,
};

// A mesh entity that builds its own geometry from a kind and a size: a rectangle, an
// ellipse fanned from a rim point, or an outline filled point by point, optionally
// outlined by a stroke. Centred position mode.
class ScreenShape : public ScreenMesh {
public:
    // `segments` is the ellipse's segment number (0 or less: one per degree); `spare` is kept unused.
    ScreenShape(int kind, double width, double height, double segments = 0, double spare = 0);
    ScreenShape(const ScreenShape&) = delete;
    // Copies kind, size, stroke and segments and rebuilds the mesh.
    ScreenShape& operator=(const ScreenShape& other);

    void setShapeType(unsigned int kind);
    int getShapeType() const { return shapeType; }
    // A rectangle moves its corners in place (half sizes floored); other kinds are rebuilt.
    void setShapeSize(double newWidth, double newHeight);
    void setStrokeWidth(double width) { strokeWidth = width; }
    void setStrokeColor(double r, double g, double b, double a) { strokeColor.setColor(r, g, b, a); }
    // Rectangle: top edge colour 1, bottom edge colour 2. Ellipse: the fan's hub colour 1,
    // the rim colour 2. Other kinds keep their vertex colours.
    void setGradient(double r1, double g1, double b1, double a1, double r2, double g2, double b2, double a2);
    void clearGradient();
    // Extends the custom outline (kind 4 only).
    void addShapePoint(double x, double y);
    void buildShapeMesh();
    // The mesh's first polygon when it has the four corners of a quad; null once a script
    // changed the shape's type or its mesh.
    Polygon* rectangleQuad() const;

    void Render() override;

    Color strokeColor;
    double strokeWidth = 1.0;
    // Beside shapeType, which fills the rest of its word.
    bool strokeEnabled = false;

protected:
    // The four corners of the rectangle for half sizes hw, hh, in quad order.
    void placeRectangleCorners(Polygon* polygon, double hw, double hh) const;

    int shapeType;
    double shapeWidth;
    double shapeHeight;
    double shapeSegments;
    double shapeSpare;
    // The custom outline in the mesh, which owns it; watched, as a script may clear the mesh.
    // Made only for the custom kind, the one with an outline.
    std::unique_ptr<Watched<Polygon>> customShapePoly;

private:
    void buildRectangle();
    void buildEllipse();
};

} // namespace Korvid
