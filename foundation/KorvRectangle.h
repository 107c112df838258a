#pragma once

namespace Korvid {

// A 2D area: corner (x, y), width w and height h. Set it with setRect; until then it is
// all zeros rather than undefined.
class Rectangle {
public:
    void setRect(double newX, double newY, double newW, double newH);

    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

} // namespace Korvid
