/*
 * Shows a folder as a column of rows and turns presses on rows and buttons into a selection, a
 * folder change or an event. The constructor lists the base folder; afterwards handleEvent tries
 * the sidebar rows, then the listing rows, then the buttons. showFolder deletes and rebuilds the
 * listing rows, so a double click on one only records newPath, and Update does the listing later.
 * Rows and buttons may be deleted by other code, so the handlers test their pointers before use.
 */
#include "KorvUIFileDialog.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvScreenShape.h"
#include "KorvUIButton.h"
#include "KorvUICreateFolderWindow.h"
#include "KorvUIEvent.h"
#include "KorvUIFileDialogEntry.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace Korvid {

namespace {

constexpr int LISTING_ROW_WIDTH = 340;
constexpr int SIDEBAR_ROW_WIDTH = 140;
constexpr double ROW_SPACING = 20;
constexpr double BUTTON_WIDTH = 100;
constexpr double BUTTON_HEIGHT = 23;

String captionFor(bool foldersOnly, bool allowMultiple)
{
    // Folder mode wins: allowMultiple makes no difference to its caption.
    if (foldersOnly)
        return "Select a folder";
    return allowMultiple ? "Select files" : "Select a file";
}

UIButton* makeButton(ScreenEntity* parent, const String& caption, double x, double y)
{
    auto* button = new UIButton(caption, BUTTON_WIDTH, BUTTON_HEIGHT);
    parent->addChild(button);
    button->setPosition(x, y);
    return button;
}

} // namespace

// Inside the body, extensions names the moved-from parameter, not the member. canOpen reads the
// member, which is already filled when showFolder runs below.
UIFileDialog::UIFileDialog(String baseDir, bool foldersOnly, std::vector<String> extensions, bool allowMultiple)
    : UIWindow("", 500, 400)
    , foldersOnly(foldersOnly)
    , extensions(std::move(extensions))
{
    closeOnEscape = true;
    setWindowCaption(captionFor(foldersOnly, allowMultiple));

    cancelButton = makeButton(this, "Cancel", 290, 380);
    okButton = makeButton(this, "OK", 400, 380);
    newFolderButton = makeButton(this, "New Folder", 25, 380);
    for (UIButton* button : {newFolderButton.get(), okButton.get(), cancelButton.get()})
        button->addEventListener(this, UIEVENT_CLICK);

    entryHolder = new UIElement();
    entryHolder->ownsChildren = true;
    scrollContainer = new UIScrollContainer(entryHolder, false, true, 360, 320);
    addChild(scrollContainer);
    scrollContainer->setPosition(160, 40);

    // The holder and the scroll container must exist by now: the rows are added to the one, and
    // the content size is set on the other.
    showFolder(std::move(baseDir));

    createFolderWindow = new CreateFolderWindow();
    setCreateFolderWindowShown(false);
    createFolderWindow->setPosition(100, 150);
    createFolderWindow->okButton->addEventListener(this, UIEVENT_CLICK);
    createFolderWindow->cancelButton->addEventListener(this, UIEVENT_CLICK);
    addChild(createFolderWindow);

    doChangeFolder = false;
    addToSidebar("/", "Filesystem");
    addToSidebar(CoreServices::getInstance()->getCore()->getUserHomeDirectory(), "Home");
}

UIFileDialog::~UIFileDialog()
{
    announceEnd();
}

// Returns a snapshot of plain pointers, so callers do not loop over the member vectors themselves.
// A pointer in it goes stale if its row is deleted meanwhile.
std::vector<UIFileDialogEntry*> UIFileDialog::rowsOf(const std::vector<WatchedOwned<UIFileDialogEntry>>& rows)
{
    std::vector<UIFileDialogEntry*> live;
    for (const WatchedOwned<UIFileDialogEntry>& row : rows) {
        if (row)
            live.push_back(row);
    }
    return live;
}

bool UIFileDialog::canOpen(const String& extension) const
{
    // An empty list matches nothing, so file mode then greys out every file row.
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

void UIFileDialog::clearEntries()
{
    // Let go of first, since the row it watches is about to be deleted.
    selectedEntry.reset();
    // One at a time: the end of one may reach code that deletes another.
    while (!entries.empty()) {
        // The row leaves the vector before it is deleted, so code reached by its end finds a list
        // without it. A row already deleted elsewhere gives null, which delete ignores.
        UIFileDialogEntry* row = entries.back().release();
        entries.pop_back();
        delete row;
    }
}

void UIFileDialog::addEntryRow(UIFileDialogEntry* row)
{
    if (entryHolder)
        entryHolder->addChild(row);
    // The count is read before the row is appended: the first row lands at y 0, the third at 40.
    row->setPosition(0, ROW_SPACING * static_cast<double>(entries.size()));
    entries.emplace_back(row);
    row->background->addEventListener(this, EVENT_DOUBLECLICK);
    row->background->addEventListener(this, EVENT_MOUSEDOWN);
}

void UIFileDialog::showFolder(String folderPath)
{
    // Drops a folder change still waiting from a double click, so the next Update does not replace
    // this listing.
    doChangeFolder = false;
    // The path is taken by value, so handleEvent can pass currentFolderPath itself to list the
    // same folder again.
    currentFolderPath = std::move(folderPath);
    selection = foldersOnly ? currentFolderPath : String();
    for (UIFileDialogEntry* row : getSideBarEntries())
        row->Deselect();
    clearEntries();

    const std::vector<OSFileEntry> listing = OSBasics::parseFolder(currentFolderPath, false);
    // Added before the listed entries, this row takes y 0 and they start at 20. doubleClickRow
    // recognises it by its name.
    if (currentFolderPath != "/")
        addEntryRow(new UIFileDialogEntry(
            OSFileEntry(currentFolderPath, "..", OS_ENTRY_FOLDER), true, LISTING_ROW_WIDTH, false));
    for (const OSFileEntry& entry : listing) {
        // Folders stay selectable in file mode too, because doubleClickRow ignores rows that are
        // not.
        const bool selectable = entry.type == OS_ENTRY_FOLDER || (!foldersOnly && canOpen(entry.extension));
        addEntryRow(new UIFileDialogEntry(entry, selectable, LISTING_ROW_WIDTH, false));
    }
    // The height counts the parent row as well: nine entries below it make ten rows, so 200.
    if (scrollContainer)
        scrollContainer->setContentSize(LISTING_ROW_WIDTH, ROW_SPACING * static_cast<double>(entries.size()));
}

void UIFileDialog::addToSidebar(String path, String name)
{
    OSFileEntry place;
    place.name = std::move(name);
    place.fullPath = std::move(path);
    place.type = OS_ENTRY_FOLDER;
    auto* row = new UIFileDialogEntry(place, true, SIDEBAR_ROW_WIDTH, true);
    addChild(row);
    // The two places the constructor adds land at y 40 and 60.
    row->setPosition(10, 40 + ROW_SPACING * static_cast<double>(sideBarEntries.size()));
    sideBarEntries.emplace_back(row);
    // Places listen for the press only, as a single press already opens them.
    row->background->addEventListener(this, EVENT_MOUSEDOWN);
}

String UIFileDialog::parentFolder(const String& path)
{
    const std::vector<String> pieces = path.split("/");
    if (pieces.size() < 3)
        return "/";
    String parent;
    // Skips the first piece, which is empty for a path that starts with "/", and drops the last:
    // the pieces "", "a", "b" and "c" give "/a/b".
    for (size_t index = 1; index + 1 < pieces.size(); ++index)
        parent += "/" + pieces[index];
    return parent;
}

bool UIFileDialog::isValidFolderName(const String& name)
{
    // The name is appended to the shown folder's path, so these refusals keep the new folder
    // directly inside it.
    return name.size() > 0 && name.find("/") == String::npos && name != "." && name != "..";
}

void UIFileDialog::createNamedFolder()
{
    if (!createFolderWindow || !createFolderWindow->nameInput)
        return;
    const String name = createFolderWindow->nameInput->getText();
    if (!isValidFolderName(name)) {
        Logger::log("Refused to create a folder named \"%s\"\n", name.c_str());
        return;
    }
    const String path = currentFolderPath + "/" + name;
    // The process umask reduces the 0777 mode. A name that already exists fails here too and is
    // only logged.
    if (mkdir(path.c_str(), 0777) != 0)
        Logger::log("Could not create the folder %s: %s\n", path.c_str(), std::strerror(errno));
}

void UIFileDialog::setCreateFolderWindowShown(bool shown)
{
    if (!createFolderWindow)
        return;
    createFolderWindow->visible = shown;
    createFolderWindow->enabled = shown;
}

bool UIFileDialog::handleSidebarEvent(Event* event)
{
    for (UIFileDialogEntry* row : getSideBarEntries()) {
        if (!row->background || event->getDispatcher() != row->background)
            continue;
        // The pressed place is not among the rows showFolder deletes, so the folder can open
        // during the delivery. Selecting the row comes after, because showFolder gives all places
        // the plain look.
        showFolder(row->fileEntry.fullPath);
        row->Select();
        return true;
    }
    return false;
}

bool UIFileDialog::handleListingEvent(Event* event)
{
    for (UIFileDialogEntry* row : getEntries()) {
        if (!row->background || event->getDispatcher() != row->background)
            continue;
        if (event->getEventCode() == EVENT_MOUSEDOWN)
            pressRow(row);
        else if (event->getEventCode() == EVENT_DOUBLECLICK)
            doubleClickRow(row);
        return true;
    }
    return false;
}

void UIFileDialog::pressRow(UIFileDialogEntry* row)
{
    if (!row->canSelect)
        return;
    // Pressing the selected row again takes its look off here and puts it back below.
    if (selectedEntry)
        selectedEntry->Deselect();
    row->Select();
    selectedEntry = row;
    const bool folder = row->fileEntry.type == OS_ENTRY_FOLDER;
    // Look and selection can differ: in file mode a pressed folder lights up, but folder is true
    // and foldersOnly false, so the earlier selection stays.
    if (folder == foldersOnly)
        selection = row->fileEntry.fullPath;
}

void UIFileDialog::doubleClickRow(UIFileDialogEntry* row)
{
    // A double click on a file does nothing more than its presses did; it does not stand for OK.
    if (!row->canSelect || row->fileEntry.type != OS_ENTRY_FOLDER)
        return;
    // Listing deletes every row, this one too: the folder opens at the next update.
    doChangeFolder = true;
    // Only one path is kept, so of two double clicks before an update the later one counts.
    newPath = row->fileEntry.name == ".." ? parentFolder(currentFolderPath) : row->fileEntry.fullPath;
}

void UIFileDialog::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const CreateFolderWindow* folderWindow = createFolderWindow;
    // A handled place ends the test here, so the listing rows that showFolder has just rebuilt are
    // not searched for the same event.
    if (handleSidebarEvent(event) || handleListingEvent(event)) {
        // Handled; the window below sees it too.
    } else if (okButton && source == okButton) {
        // A listener may delete the dialog. On a false answer nothing of it is touched again, not
        // even by the base handler.
        if (!dispatchOwnEvent(new UIEvent(), UIEVENT_OK))
            return;
    } else if (cancelButton && source == cancelButton) {
        if (!dispatchOwnEvent(new UIEvent(), UIEVENT_CANCEL))
            return;
    } else if (folderWindow && folderWindow->okButton && source == folderWindow->okButton) {
        // The folder is created before the listing so that it can appear there. The window closes
        // and the listing is rebuilt even when the name was refused or the creation failed.
        createNamedFolder();
        setCreateFolderWindowShown(false);
        showFolder(currentFolderPath);
    } else if (folderWindow && folderWindow->cancelButton && source == folderWindow->cancelButton) {
        setCreateFolderWindowShown(false);
    } else if (newFolderButton && source == newFolderButton) {
        // Emptying the name reports a change to the field's listeners.
        const Watched<UIFileDialog> self(this);
        if (folderWindow && folderWindow->nameInput)
            folderWindow->nameInput->setText("");
        if (!self)
            return;
        setCreateFolderWindowShown(true);
    }
    UIWindow::handleEvent(event);
}

void UIFileDialog::Update()
{
    UIWindow::Update();
    if (doChangeFolder) {
        doChangeFolder = false;
        showFolder(newPath);
    }
}

void UIFileDialog::onClose()
{
    // Nothing follows the dispatch, so its answer is not needed even if a listener deletes the
    // dialog.
    dispatchOwnEvent(new UIEvent(), UIEVENT_CANCEL);
}

} // namespace Korvid
