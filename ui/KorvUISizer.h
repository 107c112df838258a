#pragma once

#include "KorvUIElement.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class CoreInput;
class ScreenShape;

// Two panes split by a one-pixel black divider that the user drags along one axis. The
// main pane keeps its size (mainSize) and the other takes the rest. The horizontal and
// vertical sizers are this widget with the axis fixed. Parts are deleted once each, with
// ownsChildren on or off; with it on the pane widgets go too.
class UISizer : public UIElement {
public:
    enum class Axis { Horizontal, Vertical };

    ~UISizer() override;

    // Sets the size, keeps the main size and the hit rectangle, and lays out again unless the
    // sizer was last laid out at that size: a chain of sizers built upwards, each new one sizing
    // the one below, is walked only as far down as the sizes change.
    void Resize(double newWidth, double newHeight) override;
    // Places the panes, the divider and the grab strip, whatever the size.
    void updateSizer();
    // Follows the grab strip and, while it is dragged, every mouse move of the input state.
    void handleEvent(Event* event) override;

protected:
    UISizer(Axis axis, double width, double height, double mainSize, bool mainFirst);

    // With ownsChildren set, the pane holder deletes the panes: they end with the sizer.
    void leaveHoldersAtEnd() override;

    // Makes the widget the first (left or top) or second pane and lays out again. A widget holds
    // one pane at most: the other pane lets go of it. One listed elsewhere moves here: it leaves
    // the child list its parent link names (another sizer's pane too). A widget the pane holder
    // refuses as a child (this sizer or an ancestor) is left where it was; null empties the pane.
    void setPane(Watched<UIElement>& pane, UIElement* element);
    void setMainSize(double size);

    WatchedOwned<ScreenEntity> paneHolder;
    double mainSize;
    bool mainFirst;
    // The script's widgets, listed by the pane holder.
    Watched<UIElement> firstPane;
    Watched<UIElement> secondPane;

private:
    // The coordinate along the axis, and the size along it and across it.
    double along(Vector2 point) const;
    double length() const;
    double breadth() const;
    // Places a part at `offset` along the axis with the given size along it; a missing part is
    // left out.
    void place(ScreenEntity* entity, double offset) const;
    void sizeShape(ScreenShape* shape, double size) const;
    // Lists the widget in the pane holder and takes it out of the list its parent link named;
    // false when the holder refuses it.
    bool moveIntoHolder(UIElement* element);
    // A pane whose parent link no longer names the holder (a script took it out, added it
    // elsewhere, or deleted it) is forgotten, never touched: a widget is laid out by one sizer,
    // once, however many lists hold it.
    void layPane(Watched<UIElement>& pane, double offset, double size);
    // The sizer hears the input state's mouse moves only while the grab strip is dragged: the
    // input's list of listeners stays short however many sizers there are.
    void startDrag();
    void endDrag();

    Axis axis;
    // The hub's input state, only compared with the sources of events.
    const CoreInput* coreInput;
    // The size of the last layout.
    double laidWidth = 0;
    double laidHeight = 0;
    bool dragging = false;
    double dragStartMouse = 0;
    double dragStartMainSize = 0;
    WatchedOwned<ScreenShape> grabStrip;
    WatchedOwned<ScreenShape> divider;
};

} // namespace Korvid
