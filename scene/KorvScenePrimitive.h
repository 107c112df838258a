#pragma once

#include "KorvSceneMesh.h"

namespace Korvid {

// The shapes a scene primitive builds; a, b, c, d are the constructor's size values.
enum ScenePrimitiveType {
    PRIMITIVE_BOX = 0, // a width, b height, c depth
    PRIMITIVE_PLANE = 1, // a width, b depth, in the x-z plane
    PRIMITIVE_SPHERE = 2, // a radius, b segments around, c segments down
    PRIMITIVE_CYLINDER = 3, // a height, b radius, c segments; capped
    PRIMITIVE_CONE = 4, // a height, b radius, c segments
    PRIMITIVE_VPLANE = 5, // a width, b height, in the x-y plane
    PRIMITIVE_TORUS = 6, // a radius, b tube radius, c segments around, d tube segments
    PRIMITIVE_UNCAPPED_CYLINDER = 7, // a height, b radius, c segments
};

// A scene mesh whose mesh is generated once from a primitive kind and its sizes. Segment
// counts are truncated towards zero; `e` is accepted and unused. Any other kind builds
// nothing. The bounding radius stays 0, so culling never drops a primitive; the box is set.
class ScenePrimitive : public SceneMesh {
public:
    ScenePrimitive(int type, double a, double b, double c, double d, double e);
};

} // namespace Korvid
