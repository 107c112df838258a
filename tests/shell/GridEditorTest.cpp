// The grid editor's keys and the grid file.
#include "KorvCoreInput.h"
#include "KorvTestSupport.h"
#include "ShellTestFixture.h"
#include "freetype_automaton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Feeds simulated key presses through the core's input to a freetype_automaton and reads back its
// cells, cursor and flags. The grid is 40 columns by 24 rows, and a grid file holds the same 960
// bytes in the same order. Most tests never insert the editor, since it takes keys from its
// construction on. File names are relative to the working folder, which is the fixture's own
// folder.
class GridEditor : public KorvTest::ShellFixture {
protected:
    GridEditor() { editor = new freetype_automaton(); }
    // An inserted editor goes with the fixture's automata.
    ~GridEditor() override
    {
        if (!editor->isInserted())
            delete editor;
    }

    // Leaves the key held, so that a test can press others before up() releases it, as the Ctrl
    // codes need.
    void down(Korvid::KorvKEY key, char16_t character = 0) { core.getInput()->setKeyState(key, character, true, 0); }
    void up(Korvid::KorvKEY key) { core.getInput()->setKeyState(key, 0, false, 0); }
    // Down and up, as pressKey, with the character of the key's own code.
    void press(int key) { pressKey(static_cast<Korvid::KorvKEY>(key), static_cast<char16_t>(key < 256 ? key : 0)); }
    // Cells lie row after row: column 1 of row 2 is index 2 * 40 + 1 = 81.
    unsigned char cell(int col, int row) const { return editor->cells[static_cast<size_t>(row * 40 + col)]; }
    std::string cellBytes() const { return std::string(editor->cells.begin(), editor->cells.end()); }

    // This must point to a live editor when the test ends, because the destructor asks it whether
    // it was inserted.
    freetype_automaton* editor;
};

TEST_F(GridEditor, TheCursorWrapsColumnsOntoRowsAndRowsAround)
{
    struct Case {
        int x, y, dx, dy, rx, ry;
    };
    // A step off the end of a row carries into the next one, and the last row carries into the
    // first: from (39, 23) one step right wraps both and gives (0, 0).
    const Case cases[] = {
        {39, 5, 1, 0, 0, 6},
        {0, 0, -1, 0, 39, 23},
        {10, 23, 0, 1, 10, 0},
        {10, 0, 0, -1, 10, 23},
        {39, 23, 1, 0, 0, 0},
        {4, 4, 1, 1, 5, 5},
    };
    for (const Case& c : cases) {
        editor->x = c.x;
        editor->y = c.y;
        editor->next(c.dx, c.dy);
        EXPECT_EQ(editor->x, c.rx) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(editor->y, c.ry);
    }
}

TEST_F(GridEditor, TypedCharactersGoToTheCursorAndMoveIt)
{
    type("Hi");
    EXPECT_EQ(cell(0, 0), 'H');
    EXPECT_EQ(cell(1, 0), 'i');
    EXPECT_EQ(editor->x, 2);

    press(Korvid::KEY_F3);
    EXPECT_TRUE(editor->autoinv);
    type("A");
    // 'A' is 65, and the inverse bit adds 128, which makes 193.
    EXPECT_EQ(cell(2, 0), 193) << "the inverse bit with autoinv";
    press(Korvid::KEY_F3);

    press(Korvid::KEY_BACKSPACE);
    EXPECT_EQ(editor->x, 2);
    EXPECT_EQ(cell(2, 0), 193) << "backspace erases nothing";
    // These keys come with a character, so it is the key code that keeps them from writing.
    for (int key : {int(Korvid::KEY_LSHIFT), int(Korvid::KEY_CAPSLOCK), int(Korvid::KEY_TAB)})
        pressKey(static_cast<Korvid::KorvKEY>(key), u'x');
    EXPECT_EQ(editor->x, 2) << "modifiers and tab are ignored";
    pressKey(Korvid::KEY_F12);
    EXPECT_EQ(editor->x, 2) << "a key without a character writes nothing";

    press(Korvid::KEY_F4);
    EXPECT_FALSE(editor->cursor);
}

TEST_F(GridEditor, ArrowsAndReturnMoveTheCursor)
{
    editor->x = 17;
    editor->y = 4;
    press(Korvid::KEY_RETURN);
    EXPECT_EQ(editor->x, 0);
    EXPECT_EQ(editor->y, 5);
    press(Korvid::KEY_LEFT);
    EXPECT_EQ(editor->x, 39);
    EXPECT_EQ(editor->y, 4);
    // From (39, 4) the two rights give (0, 5) and (1, 5), down gives (1, 6) and the two ups end at
    // (1, 4).
    press(Korvid::KEY_RIGHT);
    press(Korvid::KEY_RIGHT);
    press(Korvid::KEY_DOWN);
    press(Korvid::KEY_UP);
    press(Korvid::KEY_UP);
    EXPECT_EQ(editor->x, 1);
    EXPECT_EQ(editor->y, 4);
}

TEST_F(GridEditor, CtrlAndDigitsEnterAGlyphCodeInDecimal)
{
    // A visible glyph goes in first, so that the 0 below can only come from pressing Ctrl.
    editor->set(0, 0, 'z', false);
    down(Korvid::KEY_LCTRL);
    EXPECT_EQ(cell(0, 0), 0) << "Ctrl starts the code at 0";
    EXPECT_TRUE(editor->lctrl);
    // Each digit multiplies the code by ten and adds itself: 0, 6, 65, which is 'A'. Releasing
    // Ctrl then moves the cursor on.
    press('6');
    press('5');
    press('x');
    up(Korvid::KEY_LCTRL);
    EXPECT_EQ(cell(0, 0), 'A') << "only digits count while Ctrl is held";
    EXPECT_FALSE(editor->lctrl);
    EXPECT_EQ(editor->x, 1);

    down(Korvid::KEY_RCTRL);
    for (char digit : std::string("300"))
        press(digit);
    up(Korvid::KEY_RCTRL);
    // A cell is one byte, so 300 - 256 = 44 remains.
    EXPECT_EQ(cell(1, 0), 44) << "300 wraps to 44";

    down(Korvid::KEY_RCTRL);
    up(Korvid::KEY_RCTRL);
    EXPECT_EQ(cell(2, 0), 0) << "Ctrl alone enters glyph 0";
    EXPECT_EQ(editor->x, 3);
}

TEST_F(GridEditor, F1SavesIntoTheWorkingFolderAndF2LoadsItBack)
{
    type("saved");
    press(Korvid::KEY_F1);
    const std::string saved = KorvTest::readFile(folder.file("ascii.obj"));
    ASSERT_EQ(saved.size(), 960u);
    EXPECT_EQ(saved, cellBytes());

    // Clearing the cells and the flag first shows that F2 itself restores the bytes and asks for a
    // redraw.
    editor->clear();
    editor->screen_dirty = false;
    press(Korvid::KEY_F2);
    EXPECT_EQ(cellBytes(), saved);
    EXPECT_TRUE(editor->screen_dirty);

    std::filesystem::remove(folder.file("ascii.obj"));
    editor->clear();
    press(Korvid::KEY_F2);
    EXPECT_EQ(cellBytes(), std::string(960, ' ')) << "no file: the cells stay";
}

TEST_F(GridEditor, KeysAreIgnoredOnceDeadOrFromAnotherSource)
{
    // This event carries a usable key and character but was not dispatched by the core's input.
    Korvid::InputEvent foreign(Korvid::KEY_A, u'a', 0);
    editor->handleEvent(&foreign);
    EXPECT_EQ(cell(0, 0), ' ');
    editor->insert();
    editor->die();
    type("a");
    EXPECT_EQ(cell(0, 0), ' ');
}

TEST_F(GridEditor, DeletingTheEditorLeavesTheInput)
{
    delete editor;
    // An editor still registered with the input after its deletion would be called here through a
    // dangling pointer.
    type("a");
    // The destructor needs a valid editor again; a new one starts out filled with spaces.
    editor = new freetype_automaton();
    EXPECT_EQ(cell(0, 0), ' ');
}

TEST_F(GridEditor, LoadTextFillsOnlyWhatTheFileHolds)
{
    editor->clear();
    writeContent("short.obj", std::string(100, 'q'));
    editor->load_text("short.obj");
    EXPECT_EQ(cellBytes(), std::string(100, 'q') + std::string(860, ' '));

    writeContent("long.obj", std::string(960, 'a') + std::string(50, 'b'));
    editor->load_text(Korvid::String("long.obj"));
    EXPECT_EQ(cellBytes(), std::string(960, 'a')) << "bytes beyond 960 are not read";

    editor->screen_dirty = false;
    editor->load_text("missing.obj");
    EXPECT_EQ(cellBytes(), std::string(960, 'a'));
    // Even a load that finds no file marks the screen dirty, though the cells keep their bytes.
    EXPECT_TRUE(editor->screen_dirty);
}

TEST_F(GridEditor, CorruptOrTruncatedGridFilesLoadOnlyTheirBytes)
{
    std::string valid(960, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, so zero and high
    // bytes are covered too.
    for (size_t i = 0; i < valid.size(); ++i)
        valid[i] = static_cast<char>(i * 7);
    KorvTest::forEachCorruption(valid, 64, [&](const KorvTest::Bytes& bytes) {
        writeContent("grid.obj", bytes);
        // The filler shows which cells the load left alone: a file of 500 bytes must leave 460
        // dots at the end.
        editor->cells.fill('.');
        editor->load_text("grid.obj");
        const size_t read = std::min<size_t>(bytes.size(), 960);
        ASSERT_EQ(cellBytes().substr(0, read), bytes.substr(0, read));
        ASSERT_EQ(cellBytes().substr(read), std::string(960 - read, '.'));
    });
}

TEST_F(GridEditor, SaveTextRefusesPathsOutsideTheWorkingFolder)
{
    std::filesystem::create_directory("sub");
    EXPECT_TRUE(editor->save_text("sub/grid.obj"));
    EXPECT_EQ(KorvTest::readFile(folder.file("sub/grid.obj")).size(), 960u);
    // The third path starts inside the existing folder sub but climbs out of the working folder,
    // so looking only at how a path begins would not catch it.
    for (const char* path : {"", "../escaped.obj", "sub/../../escaped.obj", "/tmp/escaped.obj", "C:/escaped.obj"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(editor->save_text(path));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Refused to write"), std::string::npos) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("../escaped.obj")));
}

} // namespace
