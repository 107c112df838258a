#pragma once

#include "roomloader.h"

namespace Korvid {
class PhysicsScreen;
} // namespace Korvid

// The room loader of physics screens: rectangles, ellipses and paths become box, circle
// and polygon bodies configured by their korvid: attributes; texts and floaters join the
// screen without a body.
class physics_svgloader : public roomloader {
public:
    physics_svgloader(room_auto* room, Korvid::Object* overlay, Korvid::Screen* target);

    Korvid::Screen* createScreen() override;
    bool addChild(
        Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform) override;

    // The target screen as a physics screen; null when it is a plain one.
    Korvid::PhysicsScreen* physics();
};
