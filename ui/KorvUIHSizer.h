#pragma once

#include "KorvUISizer.h"

namespace Korvid {

// The sizer with its panes side by side; the main pane is the left or the right one.
class UIHSizer : public UISizer {
public:
    UIHSizer(double width, double height, double mainWidth, bool mainOnLeft);

    void addLeftChild(UIElement* element) { setPane(firstPane, element); }
    void addRightChild(UIElement* element) { setPane(secondPane, element); }
    void setMainWidth(double width) { setMainSize(width); }
    double getMainWidth() const { return mainSize; }
};

} // namespace Korvid
