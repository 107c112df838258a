#pragma once

#include "KorvScreenMesh.h"
#include "KorvVector2.h"

namespace Korvid {

class Vertex;

// A straight line segment between two fixed points, or between two entities that it
// follows every frame (their own positions, so it should share their parent). The
// position is the start point; the end vertex is relative to it.
class ScreenLine : public ScreenMesh {
public:
    ScreenLine(Vector2 start, Vector2 end);
    // The ends follow the targets from the first Update. A target that is destroyed
    // detaches both: the line then stops drawing.
    ScreenLine(ScreenEntity* first, ScreenEntity* second);
    ~ScreenLine() override;

    static ScreenLine* ScreenLineBetweenEntities(ScreenEntity* first, ScreenEntity* second);

    void setStart(Vector2 point);
    void setEnd(Vector2 point);
    // The line's own width; the inherited lineWidth is not used.
    void setLineWidth(double width) { ownLineWidth = width; }
    double getLineWidth() const { return ownLineWidth; }
    // Whether the line follows entities, false once one of them was destroyed.
    bool hasTargets() const { return target1 && target2; }

    void handleEvent(Event* event) override;
    void Update() override;
    void Render() override;

private:
    void makeLinePolygon();
    void watchTargets();
    void releaseTargets();

    double ownLineWidth = 1.0;
    Vertex* startVertex = nullptr;
    Vertex* endVertex = nullptr;
    ScreenEntity* target1 = nullptr;
    ScreenEntity* target2 = nullptr;
    // Set for a line made between entities, so a destroyed target silences it.
    bool betweenEntities = false;
};

} // namespace Korvid
