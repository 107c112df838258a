/*
 * Drives a file dialog over a real temporary folder tree with simulated clicks and keys, and
 * compares what it lists, selects and reports. The fixture builds the tree before each test, and
 * its helpers turn a row's name into a screen point so that tests can click by name. Click times
 * rise by 1000 between separate actions and by 100 inside a double click, so clicks pair up only
 * where that is meant. A double-clicked row opens its folder at the next world step, while a
 * sidebar place opens at once. A second fixture builds on the first to work the window that
 * creates folders.
 */
#include "WidgetHarness.h"

#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvTestSupport.h"
#include "KorvUICreateFolderWindow.h"
#include "KorvUIEvent.h"
#include "KorvUIFileDialog.h"
#include "KorvUIFileDialogEntry.h"
#include "KorvUITextInput.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// The two background alphas tell a plain row from the highlighted one; look() reads the value they
// are compared with.
constexpr double PLAIN_ALPHA = 0.1;
constexpr double SELECTED_ALPHA = 0.5;

// A folder tree under a temporary folder: the folders "alpha" (with "inner" and
// "note.txt" inside) and "beta", the files "image.png", "photo.PNG", "Pic.Png" and
// "readme.txt", and the hidden file ".secret". Dialogs lie at the screen's origin, so a
// listing row i lies under the screen y 40 + 20 i to 58 + 20 i, x 160 to 500.
class FileDialog : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        CoreServices::getInstance()->getFontManager()->registerFont(
            "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // The folders come before the files because "alpha/note.txt" needs "alpha" to exist. This
        // call makes "alpha" and "inner" together.
        std::filesystem::create_directories(folder.file("alpha/inner"));
        std::filesystem::create_directory(folder.file("beta"));
        for (const char* name : {"alpha/note.txt", "image.png", "photo.PNG", "Pic.Png", "readme.txt", ".secret"})
            folder.write(name, "x");
    }

    // The default list names both "png" and "PNG" because extensions match by exact case;
    // "Pic.Png" matches neither. The last constructor argument turns multiple selection off.
    UIFileDialog* open(bool foldersOnly, std::vector<String> extensions = {"png", "PNG"})
    {
        UIFileDialog* dialog = world.make<UIFileDialog>(root(), foldersOnly, extensions, false);
        recorder.listen(dialog, {UIEVENT_OK, UIEVENT_CANCEL, UIEVENT_CLOSE});
        return dialog;
    }
    String root() const { return folder.path().c_str(); }
    String pathOf(const std::string& name) const { return folder.file(name).c_str(); }

    // A set forgets order and repeats, so a test that cares about either must look at getEntries()
    // itself.
    static std::set<std::string> names(UIFileDialog* dialog)
    {
        std::set<std::string> shown;
        for (UIFileDialogEntry* row : dialog->getEntries())
            shown.insert(row->fileEntry.name.c_str());
        return shown;
    }
    // An unlisted name records a test failure and gives null. The click helpers use the result
    // directly, so the name has to be in the current listing.
    static UIFileDialogEntry* row(UIFileDialog* dialog, const std::string& name)
    {
        for (UIFileDialogEntry* entry : dialog->getEntries()) {
            if (entry->fileEntry.name == name.c_str())
                return entry;
        }
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    // A row's position is relative to the listing, whose first row has its middle at screen y 49.
    // The row at position 40 is thus clicked at y 89, inside its span of 80 to 98.
    static int rowY(UIFileDialogEntry* entry) { return static_cast<int>(49 + entry->getPosition2D().y); }
    void clickRow(UIFileDialog* dialog, const std::string& name, int32_t time)
    {
        world.click(300, rowY(row(dialog, name)), time);
    }
    void doubleClickRow(UIFileDialog* dialog, const std::string& name, int32_t time)
    {
        // The height is looked up once, so both clicks land on the same point, 100 time units
        // apart.
        const int y = rowY(row(dialog, name));
        world.click(300, y, time);
        world.click(300, y, time + 100);
    }
    static double look(UIFileDialogEntry* entry) { return entry->background->color.a; }

    KorvTest::TempDir folder;
};

TEST_F(FileDialog, ListsTheFolderWithoutHiddenEntriesBelowAParentRow)
{
    UIFileDialog* dialog = open(false);
    const std::set<std::string> expected{"..", "alpha", "beta", "image.png", "photo.PNG", "Pic.Png", "readme.txt"};
    EXPECT_EQ(names(dialog), expected);
    const std::vector<UIFileDialogEntry*>& rows = dialog->getEntries();
    // Checks the count apart from the names, since a repeated row would vanish in the set, and
    // stops the test before a short list is indexed.
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0]->fileEntry.name, "..");
    // The parent row stores the shown folder with "/.." added, not the resolved parent.
    EXPECT_EQ(rows[0]->fileEntry.fullPath, root() + "/..");
    // Rows follow one another every 20 with no gap, so index 3 lies at y 60.
    for (size_t index = 0; index < rows.size(); ++index)
        EXPECT_DOUBLE_EQ(rows[index]->getPosition2D().y, 20.0 * index);
    EXPECT_EQ(row(dialog, "alpha")->fileEntry.type, OS_ENTRY_FOLDER);
    EXPECT_EQ(row(dialog, "readme.txt")->fileEntry.fullPath, pathOf("readme.txt"));
    EXPECT_EQ(dialog->getCurrentFolder(), root());
}

TEST_F(FileDialog, TheRootFolderHasNoParentRow)
{
    UIFileDialog* dialog = open(true);
    dialog->showFolder("/");
    ASSERT_FALSE(dialog->getEntries().empty());
    EXPECT_EQ(names(dialog).count(".."), 0u);
    // Without a parent row the first real entry moves up to y 0; no empty place is kept for it.
    EXPECT_DOUBLE_EQ(dialog->getEntries()[0]->getPosition2D().y, 0);
    EXPECT_EQ(dialog->getSelection(), "/");
}

TEST_F(FileDialog, CaptionsFollowTheMode)
{
    struct Case {
        bool foldersOnly;
        bool allowMultiple;
        const char* caption;
    };
    // Multiple selection changes the caption only in file mode; both folder cases expect the same
    // text.
    for (const Case& c : std::vector<Case>{{true, false, "Select a folder"}, {true, true, "Select a folder"},
             {false, true, "Select files"}, {false, false, "Select a file"}}) {
        UIFileDialog* dialog = world.make<UIFileDialog>(root(), c.foldersOnly, std::vector<String>(), c.allowMultiple);
        // The caption is found by its place among the dialog's parts and cast unchecked, so adding
        // a part ahead of it means changing this index.
        auto* caption = static_cast<ScreenLabel*>(KorvTest::part(dialog, 2));
        EXPECT_EQ(caption->getText(), c.caption);
    }
}

TEST_F(FileDialog, OnlyListedExtensionsMatchingExactlyCanBeChosen)
{
    struct Case {
        bool foldersOnly;
        std::vector<String> extensions;
        std::set<std::string> selectable;
    };
    // In the first case "Pic.Png" stays out because only the case of its extension differs. The
    // second shows that an empty list admits no file at all, not every file. The third shows that
    // folder mode ignores the list, so even "image.png" and "readme.txt" cannot be chosen.
    const std::vector<Case> cases{
        {false, {"png", "PNG"}, {"..", "alpha", "beta", "image.png", "photo.PNG"}},
        {false, {}, {"..", "alpha", "beta"}},
        {true, {"png", "txt"}, {"..", "alpha", "beta"}},
    };
    for (const Case& c : cases) {
        // The dialogs of all cases lie on top of one another at the origin. That does no harm here
        // because the test sends no clicks.
        UIFileDialog* dialog = open(c.foldersOnly, c.extensions);
        std::set<std::string> selectable;
        for (UIFileDialogEntry* entry : dialog->getEntries()) {
            if (entry->canSelect)
                selectable.insert(entry->fileEntry.name.c_str());
            // A row that cannot be chosen is still listed, with its label faded to 0.3.
            EXPECT_DOUBLE_EQ(entry->label->color.a, entry->canSelect ? 1.0 : 0.3) << entry->fileEntry.name.c_str();
        }
        EXPECT_EQ(selectable, c.selectable);
        EXPECT_FALSE(dialog->canOpen("Png"));
    }
}

TEST_F(FileDialog, InFolderModeClicksSelectFoldersAndIgnoreFiles)
{
    UIFileDialog* dialog = open(true);
    // In folder mode the shown folder is itself the selection until a row is clicked.
    EXPECT_EQ(dialog->getSelection(), root());
    clickRow(dialog, "readme.txt", 1000);
    EXPECT_EQ(dialog->getSelection(), root());
    EXPECT_DOUBLE_EQ(look(row(dialog, "readme.txt")), PLAIN_ALPHA);

    clickRow(dialog, "beta", 2000);
    EXPECT_EQ(dialog->getSelection(), pathOf("beta"));
    EXPECT_DOUBLE_EQ(look(row(dialog, "beta")), SELECTED_ALPHA);

    clickRow(dialog, "..", 3000);
    EXPECT_EQ(dialog->getSelection(), root() + "/..");
    EXPECT_DOUBLE_EQ(look(row(dialog, "beta")), PLAIN_ALPHA) << "one row is highlighted at a time";
    EXPECT_DOUBLE_EQ(look(row(dialog, "..")), SELECTED_ALPHA);
}

TEST_F(FileDialog, ADoubleClickedFolderOpensAtTheNextUpdate)
{
    UIFileDialog* dialog = open(true);
    doubleClickRow(dialog, "alpha", 1000);
    // The double click alone changes nothing visible: the listing is replaced in the step, after
    // the clicked row has finished handling its event.
    EXPECT_EQ(dialog->getCurrentFolder(), root()) << "the rows stay until the update";
    world.step();
    EXPECT_EQ(dialog->getCurrentFolder(), pathOf("alpha"));
    EXPECT_EQ(dialog->getSelection(), pathOf("alpha"));
    EXPECT_EQ(names(dialog), (std::set<std::string>{"..", "inner", "note.txt"}));

    // The parent row's path ends in "/..", yet the current folder becomes the plain root path, so
    // opening it resolves the parent instead of storing the longer path.
    doubleClickRow(dialog, "..", 2000);
    world.step();
    EXPECT_EQ(dialog->getCurrentFolder(), root());
}

TEST_F(FileDialog, InFileModeAFolderClickMovesTheHighlightButKeepsTheFile)
{
    UIFileDialog* dialog = open(false);
    EXPECT_EQ(dialog->getSelection(), "");
    clickRow(dialog, "readme.txt", 1000);
    EXPECT_EQ(dialog->getSelection(), "") << "not a listed extension";
    clickRow(dialog, "image.png", 2000);
    EXPECT_EQ(dialog->getSelection(), pathOf("image.png"));
    // In file mode highlight and selection are separate: the highlight goes to "alpha" while the
    // selection keeps the image, which is what OK will hand over.
    clickRow(dialog, "alpha", 3000);
    EXPECT_EQ(dialog->getSelection(), pathOf("image.png"));
    EXPECT_DOUBLE_EQ(look(row(dialog, "alpha")), SELECTED_ALPHA);
    EXPECT_DOUBLE_EQ(look(row(dialog, "image.png")), PLAIN_ALPHA);

    doubleClickRow(dialog, "image.png", 4000);
    world.step();
    EXPECT_EQ(dialog->getCurrentFolder(), root()) << "a file does not open";

    // This point is on the OK button. The recorded list holds that one OK and nothing else, so the
    // double click on the file reported no event of its own.
    world.click(450, 391, 5000);
    EXPECT_EQ(recorder.codesFrom(dialog), std::vector<int>{UIEVENT_OK});
    EXPECT_EQ(dialog->getSelection(), pathOf("image.png"));
}

TEST_F(FileDialog, TheParentOfAPathDropsItsLastPiece)
{
    struct Case {
        const char* path;
        const char* parent;
    };
    // In "/a/b/" the piece after the last slash is empty and is the one dropped, which gives
    // "/a/b" and not "/a". A path with nothing left to drop stays at "/".
    for (const Case& c :
        std::vector<Case>{{"/a/b/c", "/a/b"}, {"/a", "/"}, {"/a/b/", "/a/b"}, {"C:/x/y", "/x"}, {"", "/"}, {"/", "/"}})
        EXPECT_EQ(UIFileDialog::parentFolder(c.path), c.parent) << c.path;
}

TEST_F(FileDialog, ButtonsAndClosingReportOkAndCancel)
{
    UIFileDialog* dialog = open(false);
    world.click(450, 391, 1000);
    // OK is reported even when no file was chosen, so an owner must be ready for an empty
    // selection.
    EXPECT_EQ(dialog->getSelection(), "") << "nothing was chosen";
    world.click(340, 391, 2000);
    EXPECT_EQ(recorder.codesFrom(dialog), (std::vector<int>{UIEVENT_OK, UIEVENT_CANCEL}));

    recorder.clear();
    // Escape reports a cancel and then a close, in that order, whereas the Cancel button reports
    // only the cancel.
    world.keyDown(KEY_ESCAPE, 27, 3000);
    EXPECT_EQ(recorder.codesFrom(dialog), (std::vector<int>{UIEVENT_CANCEL, UIEVENT_CLOSE}));
    EXPECT_TRUE(dialog->visible) << "the owner hides the dialog";
}

TEST_F(FileDialog, SidebarPlacesOpenTheirFolders)
{
    UIFileDialog* dialog = open(true);
    const std::vector<UIFileDialogEntry*>& places = dialog->getSideBarEntries();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0]->label->getText(), "Filesystem");
    EXPECT_EQ(places[1]->label->getText(), "Home");
    dialog->addToSidebar(pathOf("alpha"), "Alpha");
    // Sidebar positions count from the dialog's top, unlike listing rows. The places lie at y 40,
    // 60 and 80, so the clicks below at 49, 69 and 89 hit the first, second and third.
    EXPECT_DOUBLE_EQ(dialog->getSideBarEntries()[2]->getPosition2D().y, 80);

    world.click(50, 89, 1000);
    // Read without a step in between: a single click on a place changes the folder immediately.
    EXPECT_EQ(dialog->getCurrentFolder(), pathOf("alpha"));
    EXPECT_DOUBLE_EQ(look(dialog->getSideBarEntries()[2]), SELECTED_ALPHA);
    world.click(50, 49, 2000);
    EXPECT_EQ(dialog->getCurrentFolder(), "/");
    EXPECT_DOUBLE_EQ(look(dialog->getSideBarEntries()[2]), PLAIN_ALPHA);
    world.click(50, 69, 3000);
    EXPECT_EQ(dialog->getCurrentFolder(), "") << "the test core's home directory";
    EXPECT_EQ(dialog->getEntries()[0]->fileEntry.fullPath, "/..");
}

// The New Folder window lies at (100, 150) in the dialog: its name field is at window
// content (20, 34), its Cancel button at (90, 68) and its OK button at (200, 68).
class NewFolder : public FileDialog {
protected:
    // The New Folder button shares the line y 391 with Cancel at x 340 and OK at x 450.
    void openWindow(int32_t time) { world.click(70, 391, time); }
    void confirm(const String& name, int32_t time)
    {
        // Opening empties the name field, so the text must be set after this call.
        openWindow(time);
        dialog->getCreateFolderWindow()->nameInput->setText(name);
        // The window at (100, 150) plus its OK button at (200, 68) puts the button's corner at
        // (300, 218), and this point is just inside it. Cancel works out to (190, 218) and is
        // clicked at (230, 229).
        world.click(340, 229, time + 100);
    }
    // Reads the disk and not the dialog, so hidden entries count too. It looks one level deep
    // only.
    std::set<std::string> folderContents() const
    {
        std::set<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(folder.path()))
            found.insert(item.path().filename().string());
        return found;
    }

    // Each test must set this before calling confirm(), which reaches the window through it.
    UIFileDialog* dialog = nullptr;
};

TEST_F(NewFolder, ShowsAnEmptyNameFieldAndCancelCreatesNothing)
{
    dialog = open(true);
    CreateFolderWindow* window = dialog->getCreateFolderWindow();
    // The window exists from the start, hidden and disabled, so one pointer serves through several
    // openings.
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(window->enabled);
    openWindow(1000);
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->enabled);
    // The text is left behind on purpose: the second opening must show an empty field, not this
    // draft.
    window->nameInput->setText("draft");
    const std::set<std::string> before = folderContents();
    world.click(230, 229, 2000);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(folderContents(), before);

    openWindow(3000);
    EXPECT_EQ(window->nameInput->getText(), "");
}

TEST_F(NewFolder, OkCreatesTheNamedFolderInTheShownFolderAndListsIt)
{
    dialog = open(true);
    confirm("gamma", 1000);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("gamma")));
    EXPECT_FALSE(dialog->getCreateFolderWindow()->visible);
    // The new folder is listed without a step or a call to showFolder, so handling OK also
    // refreshes the rows.
    EXPECT_EQ(names(dialog).count("gamma"), 1u);
}

TEST_F(NewFolder, RefusedNamesCreateNothing)
{
    dialog = open(true);
    const std::set<std::string> before = folderContents();
    int32_t time = 1000;
    for (const char* name : {"", "a/b", ".", "..", "../escape"}) {
        // A refused name closes the window just as a good one does, which lets the next pass open
        // it again.
        confirm(name, time);
        time += 1000;
        EXPECT_EQ(folderContents(), before) << name;
        EXPECT_FALSE(dialog->getCreateFolderWindow()->visible);
    }
    // "../escape" would land beside the temporary folder, where folderContents() does not look, so
    // it needs its own check.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/../escape"));
}

} // namespace
