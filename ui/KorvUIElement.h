#pragma once

#include "KorvScreenEntity.h"

namespace Korvid {

// The base of most widgets: a screen entity in top-left position mode that processes
// input, with a virtual Resize through which sizers lay widgets out.
class UIElement : public ScreenEntity {
public:
    UIElement();

    // Sets the size and a centred hit rectangle of that size; children stay as they are.
    virtual void Resize(double width, double height);
};

} // namespace Korvid
