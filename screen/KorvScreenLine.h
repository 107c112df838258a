#pragma once

#include "KorvMade.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"
#include "KorvVector2.h"
#include "KorvWatched.h"

namespace Korvid {

// A straight line segment between two fixed points, or between two entities that it
// follows every frame (their own positions, so it should share their parent). The
// position is the start point; the end vertex is relative to it.
class ScreenLine : public ScreenMesh {
public:
    ScreenLine(Vector2 start, Vector2 end);
    // The ends follow the targets from the first Update. The targets are watched: once one
    // ends, the line stops drawing.
    ScreenLine(ScreenEntity* first, ScreenEntity* second);
    ~ScreenLine() override;

    static Made<ScreenLine> ScreenLineBetweenEntities(ScreenEntity* first, ScreenEntity* second);

    // Nothing once the mesh lost the line's polygon (a script cleared it).
    void setStart(Vector2 point);
    void setEnd(Vector2 point);
    // The line's own width; the inherited lineWidth is not used.
    void setLineWidth(double width) { ownLineWidth = width; }
    double getLineWidth() const { return ownLineWidth; }
    // Whether the line follows entities, false once one of them was destroyed.
    bool hasTargets() const { return target1 && target2; }

    void Update() override;
    void Render() override;

private:
    void makeLinePolygon();
    // Vertex 0 or 1 of the line's polygon; null once the polygon is gone.
    Vertex* lineEnd(unsigned int index) const;
    void moveEnd(unsigned int index, double x, double y);

    double ownLineWidth = 1.0;
    // In the mesh, which owns it; watched, as a script may clear the mesh.
    Watched<Polygon> linePolygon;
    Watched<ScreenEntity> target1;
    Watched<ScreenEntity> target2;
    // Set for a line made between entities, so a destroyed target silences it.
    bool betweenEntities = false;
};

} // namespace Korvid
