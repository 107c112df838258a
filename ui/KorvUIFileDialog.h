#pragma once

#include "KorvUIWindow.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

#include <vector>

namespace Korvid {

class CreateFolderWindow;
class UIButton;
class UIElement;
class UIFileDialogEntry;
class UIScrollContainer;

// A window in which the user picks a file or a folder: a sidebar of places, a scrolled
// listing of the shown folder (a ".." row first, except at "/"), and the buttons Cancel,
// OK and New Folder. It reports ok (UIEVENT_OK) and cancel (UIEVENT_CANCEL, also when
// closed) on itself and never hides or deletes itself; getSelection gives the chosen path.
// A part someone else deleted (a row, a button) is left out.
class UIFileDialog : public UIWindow {
public:
    // In file mode only files whose extension is listed (exactly, case-sensitive) can be
    // chosen; in folder mode only folders. allowMultiple only changes the caption.
    UIFileDialog(String baseDir, bool foldersOnly, std::vector<String> extensions, bool allowMultiple);
    ~UIFileDialog() override;

    // Lists the folder at once, in the order the folder listing gives, hidden entries
    // skipped; in folder mode the folder becomes the selection, in file mode the selection
    // is emptied.
    void showFolder(String folderPath);
    // Adds a place row below the others that opens the path.
    void addToSidebar(String path, String name);
    bool canOpen(const String& extension) const;
    String getSelection() const { return selection; }
    String getCurrentFolder() const { return currentFolderPath; }
    // Removes and deletes the rows of the listing.
    void clearEntries();
    // The parent folder for the ".." row: "/" for a path of fewer than two levels.
    static String parentFolder(const String& path);
    // Whether a new folder may take the name: not empty, no "/", not "." or "..".
    static bool isValidFolderName(const String& name);

    // The rows still there, in order.
    std::vector<UIFileDialogEntry*> getEntries() const { return rowsOf(entries); }
    std::vector<UIFileDialogEntry*> getSideBarEntries() const { return rowsOf(sideBarEntries); }
    CreateFolderWindow* getCreateFolderWindow() const { return createFolderWindow; }

    void handleEvent(Event* event) override;
    // Opens the folder chosen by a double click since the last update.
    void Update() override;
    // Reports cancel.
    void onClose() override;

    WatchedOwned<UIButton> okButton;
    WatchedOwned<UIButton> cancelButton;
    WatchedOwned<UIButton> newFolderButton;

private:
    static std::vector<UIFileDialogEntry*> rowsOf(const std::vector<WatchedOwned<UIFileDialogEntry>>& rows);
    void addEntryRow(UIFileDialogEntry* row);
    bool handleSidebarEvent(Event* event);
    bool handleListingEvent(Event* event);
    void pressRow(UIFileDialogEntry* row);
    void doubleClickRow(UIFileDialogEntry* row);
    // Creates the folder named in the new-folder window inside the shown folder, on the
    // native file system; a refused name or a failure is logged.
    void createNamedFolder();
    void setCreateFolderWindowShown(bool shown);

    String selection;
    String currentFolderPath;
    Watched<UIFileDialogEntry> selectedEntry;
    bool foldersOnly;
    bool doChangeFolder = false;
    String newPath;
    WatchedOwned<CreateFolderWindow> createFolderWindow;
    WatchedOwned<UIScrollContainer> scrollContainer;
    std::vector<String> extensions;
    std::vector<WatchedOwned<UIFileDialogEntry>> entries;
    std::vector<WatchedOwned<UIFileDialogEntry>> sideBarEntries;
    WatchedOwned<UIElement> entryHolder;
};

} // namespace Korvid
