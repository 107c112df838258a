#pragma once

#include "KorvString.h"
#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class UIBox;
class UIScrollContainer;
class UITree;

// The ready-made tree widget: a skinned frame around a vertically scrolling area that
// holds one root node. The area's content size follows every layout of the tree. A part someone
// else deleted, the root node too, is left out.
class UITreeContainer : public UIElement {
public:
    // A root node with that icon and label, as wide as the container.
    UITreeContainer(String icon, String text, double width, double height);
    ~UITreeContainer() override;

    // Null once the root node is deleted.
    UITree* getRootNode() const { return rootNode; }

    // The frame, the scrolling area, the hit rectangle and every row take the new size;
    // the width and height fields keep the constructor's values.
    void Resize(double newWidth, double newHeight) override;
    // Sizes the scrolling content to the root after each of its layouts.
    void handleEvent(Event* event) override;

private:
    WatchedOwned<ScreenEntity> scrollContent;
    WatchedOwned<UIScrollContainer> scrollContainer;
    WatchedOwned<UITree> rootNode;
    WatchedOwned<UIBox> frameBox;
};

} // namespace Korvid
