#pragma once

#include "KorvUISizer.h"

namespace Korvid {

// The sizer with its panes stacked; the main pane is the top or the bottom one.
class UIVSizer : public UISizer {
public:
    UIVSizer(double width, double height, double mainHeight, bool mainOnTop);

    void addTopChild(UIElement* element) { setPane(firstPane, element); }
    void addBottomChild(UIElement* element) { setPane(secondPane, element); }
    void setMainHeight(double height) { setMainSize(height); }
    double getMainHeight() const { return mainSize; }
};

} // namespace Korvid
