/*
 * Builds a tree widget from a skinned frame, a content entity holding the root node, and a
 * vertical scroll container around that entity. Sizes travel down through Resize, which passes the
 * new size to the scroller, the frame and the root. The root's measured size travels back through
 * UITREEEVENT_NEED_REFRESH, which handleEvent copies into the scroller.
 */
#include "KorvUITreeContainer.h"

#include "KorvUIBox.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITheme.h"
#include "KorvUITree.h"
#include "KorvUITreeEvent.h"

namespace Korvid {

UITreeContainer::UITreeContainer(String icon, String text, double width, double height)
{
    const UISkinInsets insets = UITheme::skinInsets("uiTreeContainerSkin");
    UITheme::number("uiTreeContainerSkinPadding");
    const String skin = UITheme::text("uiTreeContainerSkin");
    const double scrollSize = UITheme::number("uiScrollDefaultSize");

    frameBox = new UIBox(skin, insets.top, insets.right, insets.bottom, insets.left, width, height);
    addChild(frameBox);
    frameBox->blockMouseInput = true;
    blockMouseInput = true;

    scrollContent = new ScreenEntity();
    scrollContent->processInputEvents = true;

    rootNode = new UITree(icon, text, width, 0);
    rootNode->addEventListener(this, UITREEEVENT_NEED_REFRESH);
    scrollContent->addChild(rootNode);

    scrollContainer = new UIScrollContainer(scrollContent, false, true, width - scrollSize, height);
    addChild(scrollContainer);

    this->width = width;
    this->height = height;
    setHitbox(width, height);
    Resize(width, height);
}

UITreeContainer::~UITreeContainer()
{
    // Runs in the destructor body, while the owned parts still exist; they are destroyed after it.
    announceEnd();
}

void UITreeContainer::Resize(double newWidth, double newHeight)
{
    if (scrollContainer) {
        scrollContainer->Resize(newWidth, newHeight);
        scrollContainer->setPositionY(0);
    }
    if (frameBox)
        frameBox->resizeBox(newWidth, newHeight);
    if (rootNode)
        rootNode->Resize(newWidth);
    setHitbox(newWidth, newHeight);
}

void UITreeContainer::handleEvent(Event* event)
{
    // Refreshes from other dispatchers are ignored. A root measuring 200 by 340 sets the content
    // size to 200 by 340.
    if (rootNode && scrollContainer && event->getDispatcher() == rootNode
        && event->getEventCode() == UITREEEVENT_NEED_REFRESH)
        scrollContainer->setContentSize(rootNode->getWidth(), rootNode->getHeight());
}

} // namespace Korvid
