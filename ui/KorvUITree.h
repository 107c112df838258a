#pragma once

#include "KorvFollowed.h"
#include "KorvScreenEntity.h"
#include "KorvString.h"
#include "KorvVector2.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

#include <vector>

namespace Korvid {

class ScreenImage;
class ScreenLabel;
class ScreenShape;
class Tween;
class UIBox;

// One node of a collapsible tree: a cell row (expand arrow, icon, label) over a selection
// highlight, and the child nodes, stacked below the row while the node is expanded. The
// node owns its parts and its children. Every layout reports UITREEEVENT_NEED_REFRESH to
// the parent, which lays itself out in turn, so a layout anywhere climbs to the root;
// selection, execution and drag reports climb the same way. A parent answers each send of
// a child's report once, however often it is registered on it. The root keeps the tree's one
// selection. Centre position mode; the parts sit in top-left mode around the node's origin.
// A child or part someone else deleted leaves the node; listeners of the reports may delete
// any node, and every climb stops where its node went.
class UITree : public ScreenEntity {
public:
    // A collapsed, unselected node without children; `indent` is 0 for a root.
    UITree(String icon, String text, double width, double indent = 0);
    ~UITree() override;

    // Appends a new collapsed child carrying the user data and lays this node out.
    UITree* addTreeChild(String icon, String text, void* userData = nullptr);
    // Detaches and deletes the child (from a script's handler, at the hub's next update:
    // DeferredDeletion) and lays this node out; a pointer that is not a child is ignored. A
    // selection inside it is dropped.
    void removeTreeChild(UITree* child);
    // Detaches and deletes every child without a layout: the sizes stay until refreshTree.
    // A selection inside them is dropped.
    void clearTree();
    // Stacks the visible children, sizes the node, turns the arrow and reports the layout.
    void refreshTree();
    void toggleCollapsed();
    bool isCollapsed() const { return collapsed; }
    // Selects this node; the root then deselects every other node and reports it.
    void setSelected();
    // Deselects this node and its whole subtree, except `except`, laying out the nodes that were
    // selected; null does nothing.
    void clearSelection(UITree* except);
    // The node selected last; kept on the root only.
    UITree* getSelectedNode() const { return selectedNode; }
    // Sets the parent link only. A parent that is this node or lies below it on its parent links
    // is refused with a log line: the links lead to a root.
    void setParent(UITree* newParent);
    void* getUserData() const { return userData; }
    void setUserData(void* data) { userData = data; }
    double getTreeHeight() const { return treeHeight; }
    // Null for an index outside the children.
    UITree* getTreeChild(int index) const;
    int getNumTreeChildren() const { return static_cast<int>(treeChildren.size()); }
    void setIcon(const String& path);
    String getLabelText() const { return labelText; }
    void setLabelText(const String& text);
    // The new row width for this node and its whole subtree; no layout.
    void Resize(double newWidth);

    // Turns the arrow to handleRotation; the arrow shows while there are children.
    void Update() override;
    void handleEvent(Event* event) override;

    // The arrow's rotation in degrees, tweened towards 0 (collapsed) or 90 (expanded).
    double handleRotation = 0;

private:
    // One arrow tween at a time: a running one that heads the same way keeps running, any
    // other is replaced; no tween outlives the node.
    void turnArrowTowards(double target);
    // Both answer whether this node is still there once the listeners they reached ran, as
    // layOut does.
    bool deselectAllBut(UITree* except);
    bool report(int code, UITree* node);
    // Shows or hides the child by the collapsed state; while expanded, places it at `y` and
    // records its top and height as stacked.
    void placeChild(UITree* child, double y);
    void stackChildren();
    // Lays the node out and reports it. A report of a child whose height is unchanged since the
    // last stacking (or any report while collapsed) places that child alone: the other children
    // stand.
    bool layOut(UITree* reportingChild);
    void handleCellInput(int code, Vector2 mousePosition);
    void handleChildEvent(UITree* child, Event* event);
    // The root's share of a selection: remember the node, deselect the others, report it.
    void takeSelection(UITree* node);
    UITree* root();
    // Drops the root's selection when it lies in the child's subtree.
    void forgetSelectionWithin(UITree* child);
    void detachChild(UITree* child);
    // A child that someone else deleted leaves the list.
    void forgetChild(UITree* child);
    // The entry of treeChildren that is the dispatcher; null when there is none.
    UITree* findTreeChild(const EventDispatcher* dispatcher) const;

    bool pressed = false;
    bool dragStarted = false;
    String labelText;
    void* userData = nullptr;
    double rowWidth;
    double indent;
    Watched<UITree> selectedNode;
    Watched<UITree> parent;
    double selectorPadding;
    WatchedOwned<UIBox> selectorBox;
    // Takes the presses: without it the node is neither selected nor dragged.
    WatchedOwned<ScreenShape> cellShape;
    WatchedOwned<ScreenLabel> labelEntity;
    WatchedOwned<ScreenImage> iconImage;
    bool selected = false;
    double treeHeight = 0;
    // Top and tree height of this node when its expanded parent last stacked it.
    double stackedTop = 0;
    double stackedTreeHeight = 0;
    // Owned; watched by childWatch.
    std::vector<UITree*> treeChildren;
    Followed<&UITree::forgetChild> childWatch{this};
    bool collapsed = true;
    WatchedOwned<ScreenImage> arrowImage;
    String arrowImagePath;
    Vector2 pressPosition;
    String fontName;
    int fontSize;
    double cellHeight;
    double cellPadding;
    // The tween manager deletes it once it completes.
    WatchedOwned<Tween> arrowTween;
    double arrowTarget = 0;
    // This node's position in its parent's treeChildren while it is listed there.
    size_t childSlot = 0;
};

} // namespace Korvid
