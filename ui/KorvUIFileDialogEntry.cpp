/*
 * Builds one row from a bar, an icon and a label, and shows selection through the bar's colour
 * alone. The constructor gives the row its plain look by calling Deselect once the bar exists.
 * Both look methods do nothing after the bar has been deleted.
 */
#include "KorvUIFileDialogEntry.h"

#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvUITheme.h"

#include <utility>

namespace Korvid {

namespace {

constexpr double ROW_HEIGHT = 18;
constexpr double PLAIN_ALPHA = 0.1;
constexpr double SELECTED_ALPHA = 0.5;
constexpr double GREYED_ALPHA = 0.3;
constexpr int LABEL_FONT_SIZE = 12;

} // namespace

UIFileDialogEntry::UIFileDialogEntry(OSFileEntry entry, bool canSelect, int rowWidth, bool isPlace)
    : canSelect(canSelect)
    , fileEntry(std::move(entry))
{
    ownsChildren = true;
    const String fileIcon = UITheme::text("uiFileBrowserFileIcon");
    const String folderIcon = UITheme::text("uiFileBrowserFolderIcon");
    const String placeIcon = UITheme::text("uiFileBrowserPlaceIcon");

    background = new ScreenShape(SHAPE_RECT, rowWidth, ROW_HEIGHT);
    background->setPositionMode(POSITION_TOPLEFT);
    background->processInputEvents = true;
    addChild(background);
    Deselect();

    // The entry parameter has been moved from, so the body reads the member.
    const bool folder = fileEntry.type == OS_ENTRY_FOLDER;
    // isPlace wins over the type: a sidebar folder gets the place icon.
    icon = new ScreenImage(isPlace ? placeIcon : (folder ? folderIcon : fileIcon));
    icon->setPositionMode(POSITION_TOPLEFT);
    icon->setPosition(3, 1);
    addChild(icon);

    label = new ScreenLabel(fileEntry.name, LABEL_FONT_SIZE, "sans", 0, false);
    label->setPosition(25, 2);
    addChild(label);
    // Only the label dims. The bar still sends its events, and the dialog turns them down by
    // testing canSelect.
    if (!canSelect)
        label->color.a = GREYED_ALPHA;
}

UIFileDialogEntry::~UIFileDialogEntry()
{
    announceEnd();
}

void UIFileDialogEntry::Select()
{
    if (background)
        background->setColor(Color(0.0, 0.0, 0.0, SELECTED_ALPHA));
}

void UIFileDialogEntry::Deselect()
{
    if (background)
        background->setColor(Color(0.0, 0.0, 0.0, PLAIN_ALPHA));
}

} // namespace Korvid
