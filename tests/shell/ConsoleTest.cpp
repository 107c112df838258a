/*
 * Drives the console through typed lines, key presses and direct calls, then compares three views
 * of the result: the text on its labels, the entry line and the log. The log and the labels are
 * checked separately because they differ: the log also collects text that is paged, overridden or
 * printed without labels. Each test starts its own console, either at a given window size or
 * through startWithRows when the number of rows matters.
 */
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "ShellTestFixture.h"
#include "terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

class Console : public KorvTest::ShellFixture {
protected:
    // The line labels' texts from the top of the console down.
    Lines shownLines() const
    {
        // Sorts a copy, so the console's own label order stays as it was. The vector's order need
        // not be the order on the screen once lines have scrolled.
        std::vector<Korvid::ScreenLabel*> labels = console->lineLabels;
        std::sort(labels.begin(), labels.end(),
            [](Korvid::ScreenLabel* a, Korvid::ScreenLabel* b) { return a->getPosition().y < b->getPosition().y; });
        Lines texts;
        for (Korvid::ScreenLabel* label : labels)
            texts.push_back(label->getText().getSTLString());
        return texts;
    }

    // The shown lines without the empty ones.
    Lines printedLines() const
    {
        // A line printed empty is dropped along with the unused ones, so tests that care about
        // exact rows use shownLines or lineCount.
        Lines texts = shownLines();
        texts.erase(std::remove(texts.begin(), texts.end(), ""), texts.end());
        return texts;
    }

    std::string entryText() const { return console->entryLabel->getText().getSTLString(); }

    // A console of `rows` text lines: the window height that gives them.
    terminal_auto* startWithRows(int rows, int width = 1280)
    {
        // This first console only measures line_height, which the wanted window height depends on;
        // it is deleted before the real one starts.
        startConsole(true, width, 720);
        // One row more than asked for makes room for the entry line, and 20 covers the 10-pixel
        // margins at top and bottom. With a line height of 28, 4 rows need 5 * 28 + 21 = 161
        // pixels; the extra pixel guards against rounding down to one row fewer.
        const int height = static_cast<int>((rows + 1) * console->line_height + 20 + 1);
        delete console;
        return startConsole(true, width, height);
    }
};

TEST_F(Console, TypedLineRunsAndLandsInTheLogWithItsResult)
{
    startConsole(true);
    submit("debugPrint(6*7)");
    submit("error('bad')");
    // The log marks the Lua message with "LUA ERROR: ", while the label shows the bare message
    // under the same "Error running" line.
    EXPECT_EQ(logText(),
        "> debugPrint(6*7)\n"
        "42\n"
        "> error('bad')\n"
        "Error running: LUA_ERRRUN\n"
        "LUA ERROR: [string \"error('bad')\"]:1: bad\n");
    EXPECT_EQ(printedLines(),
        (Lines{"> debugPrint(6*7)", "42", "> error('bad')", "Error running: LUA_ERRRUN",
            "[string \"error('bad')\"]:1: bad"}));
    EXPECT_EQ(entryText(), "");
    EXPECT_EQ(console->lastCommand, "error('bad')");
}

TEST_F(Console, LineThatDoesNotCompileShowsTheCompilingErrorLine)
{
    startConsole(true);
    submit("x = = 1");
    EXPECT_EQ(logText(),
        "> x = = 1\n"
        "Error compiling: LUA_ERRSYNTAX\n"
        "LUA ERROR: [string \"x = = 1\"]:1: unexpected symbol near '='\n");
    const Lines lines = printedLines();
    // Fatal on a mismatch, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Error compiling: LUA_ERRSYNTAX");
    EXPECT_EQ(console->lineLabels[1]->color.g, terminal_auto::error_color.g);
}

TEST_F(Console, ValueWithoutTextIsShownAsUnprintableInTheErrorColour)
{
    startConsole(true);
    submit("debugPrint({})");
    submit("debugPrint('later')");
    EXPECT_EQ(printedLines(), (Lines{"> debugPrint({})", "(Unprintable)", "> debugPrint('later')", "later"}));
    EXPECT_EQ(console->lineLabels[1]->color.b, terminal_auto::error_color.b);
    EXPECT_EQ(console->lineLabels[3]->color.b, terminal_auto::output_color.b);
    EXPECT_EQ(logText(), "> debugPrint({})\n(Unprintable)\n> debugPrint('later')\nlater\n");
}

TEST_F(Console, StartsHiddenAndTabShowsAndHidesItsScreen)
{
    startConsole(true);
    EXPECT_TRUE(console->hidden);
    EXPECT_EQ(console->screen, nullptr);
    // A whole command with its Return is tried while hidden: it must neither fill the entry nor
    // reach the log.
    type("x = 1");
    pressKey(Korvid::KEY_RETURN, u'\r');
    EXPECT_EQ(console->entry, "") << "keys are ignored while hidden";
    EXPECT_EQ(logText(), "");
    pressKey(Korvid::KEY_TAB);
    EXPECT_FALSE(console->hidden);
    ASSERT_NE(console->screen, nullptr);
    // The screen exists only while the console is shown, so the labels, made earlier, are attached
    // to its root each time.
    EXPECT_EQ(console->entryLabel->getParentEntity(), &console->screen->rootEntity);
    pressKey(Korvid::KEY_TAB);
    EXPECT_TRUE(console->hidden);
    EXPECT_EQ(console->screen, nullptr);
}

TEST_F(Console, OutsideDebugModeOnlyTheLogIsActive)
{
    startConsole(false);
    EXPECT_TRUE(console->lineLabels.empty());
    EXPECT_EQ(console->entryLabel, nullptr);
    pressKey(Korvid::KEY_TAB);
    EXPECT_TRUE(console->hidden);
    EXPECT_EQ(console->screen, nullptr);
    // Without debug mode the log gets the output and the Lua message but no "Error running" line,
    // unlike the log of a typed line in debug mode.
    console->execute("debugPrint('logged') error('still logged')");
    EXPECT_EQ(
        logText(), "logged\nLUA ERROR: [string \"debugPrint('logged') error('still logged')\"]:1: still logged\n");
    EXPECT_GT(console->max_height, 0) << "sizes are measured for the start-up's globals";
}

TEST_F(Console, SizesFollowTheWindowAndTheMonoFontsLineHeight)
{
    startConsole(true, 1920, 1080);
    // The width allows 67 characters per 960 pixels, so 1920 gives 134. For the height, (1080 -
    // 20) / 28 holds 37 whole rows, and one of them is the entry line, which leaves 36.
    EXPECT_EQ(console->max_width, 134);
    EXPECT_EQ(console->line_height, 28) << "the mono font's line spacing at 24 points";
    EXPECT_EQ(console->max_height, 36);
    EXPECT_EQ(console->lineLabels.size(), static_cast<size_t>(console->max_height));
    EXPECT_EQ(console->entryLabel->getPosition().y, 1080 - console->line_height - 10);
}

TEST_F(Console, TinyWindowKeepsOneLineOfOneCharacter)
{
    startConsole(true, 4, 4);
    // Four pixels hold no whole row or character, so both sizes stop at 1. Zero would leave no
    // label to print on and no width to wrap at.
    EXPECT_EQ(console->max_height, 1);
    EXPECT_EQ(console->max_width, 1);
    pressKey(Korvid::KEY_TAB);
    console->print_lines("abc", terminal_auto::output_color, 0);
    EXPECT_EQ(shownLines(), (Lines{"c"}));
    // lineCount counts the lines printed, not those still shown: "abc" wraps into three lines, and
    // the single label keeps the last.
    EXPECT_EQ(console->lineCount, 3);
}

TEST_F(Console, MissingMonoFontLeavesTheConsoleWithoutLabels)
{
    Korvid::FontManager* fonts = Korvid::CoreServices::getInstance()->getFontManager();
    // The font has to go before the console starts, since the labels are made during the start.
    fonts->removeFontEntry(fonts->getFontEntryByIndex(0), true);
    startConsole(true);
    EXPECT_TRUE(console->lineLabels.empty());
    EXPECT_EQ(console->entryLabel, nullptr);
    EXPECT_GT(console->line_height, 0);
    EXPECT_GT(console->max_height, 0);
    // Typing, setLine and minireset each have to cope with an empty label list; the log must still
    // get the command and its output.
    submit("debugPrint('no font')");
    console->setLine(0, "ignored");
    console->minireset();
    EXPECT_EQ(logText(), "> debugPrint('no font')\nno font\n");
}

TEST_F(Console, NewestLineIsAtTheBottomOnceTheRingIsFull)
{
    startWithRows(4);
    ASSERT_EQ(console->max_height, 4);
    for (const char* line : {"one", "two", "three"})
        console->print_line(line, terminal_auto::output_color);
    EXPECT_EQ(shownLines(), (Lines{"one", "two", "three", ""}));
    console->print_line("four", terminal_auto::output_color);
    console->print_line("five", terminal_auto::output_color);
    EXPECT_EQ(shownLines(), (Lines{"two", "three", "four", "five"}));
    // The labels must still fill the same rows after scrolling: the first at 10 and the fourth at
    // 3 * line_height + 10, with no drift from reuse.
    std::vector<double> rows;
    for (Korvid::ScreenLabel* label : console->lineLabels)
        rows.push_back(label->getPosition().y);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows.front(), 10);
    EXPECT_DOUBLE_EQ(rows.back(), 3 * console->line_height + 10);
}

TEST_F(Console, LongLinesWrapWithoutLosingCharactersAndLineFeedsSplit)
{
    // 960 * 10 / 67 + 1 is 144 in whole numbers, the narrowest window with 10 characters: 144 * 67
    // / 960 is 10.05, while 143 would give 9.98 and so only 9.
    startWithRows(8, 960 * 10 / 67 + 1);
    ASSERT_EQ(console->max_width, 10);
    console->print_lines("0123456789abcdefghijXYZ\n\nlast\n", terminal_auto::output_color, 0);
    // The first 23 characters wrap as 10, 10 and 3. printedLines hides the empty line between the
    // two line feeds, so lineCount has to prove it was printed.
    EXPECT_EQ(printedLines(), (Lines{"0123456789", "abcdefghij", "XYZ", "last"}));
    EXPECT_EQ(console->lineCount, 5) << "two line feeds in a row print an empty line; a final one prints none";
}

TEST_F(Console, LongOutputPagesBehindThePromptUntilReturnOrTab)
{
    startWithRows(3);
    pressKey(Korvid::KEY_TAB);
    console->execute("debugPrint('a\\nb\\nc\\nd\\ne\\nf')");
    EXPECT_EQ(shownLines(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(entryText(), "<PRESS RETURN FOR MORE>");
    type("zz");
    EXPECT_EQ(console->entry, "") << "other keys wait for the page";
    // Return moves on by one line, not by a page: "a" leaves the top, "d" comes in, and "e" and
    // "f" stay pending.
    pressKey(Korvid::KEY_RETURN, u'\r');
    EXPECT_EQ(shownLines(), (Lines{"b", "c", "d"}));
    EXPECT_EQ(entryText(), "<PRESS RETURN FOR MORE>");
    pressKey(Korvid::KEY_TAB);
    EXPECT_EQ(console->pending, "");
    EXPECT_TRUE(console->hidden) << "Tab drops the rest and is then handled";
    EXPECT_EQ(logText(), "a\nb\nc\nd\ne\nf\n") << "the log takes the whole text at once";
}

TEST_F(Console, EntryEditingAndOneLineOfHistory)
{
    startWithRows(4, 960 * 10 / 67 + 1);
    pressKey(Korvid::KEY_TAB);
    type("x = 12");
    pressKey(Korvid::KEY_BACKSPACE);
    EXPECT_EQ(console->entry, "x = 1");
    type("234567890");
    // The entry now holds the 14 characters "x = 1234567890"; only the label is cut to its last
    // 10.
    EXPECT_EQ(entryText(), "1234567890") << "the last max_width characters";
    pressKey(Korvid::KEY_RETURN, u'\r');
    // The second Return submits an empty entry, which is echoed to the log as "> " but leaves the
    // remembered command alone.
    pressKey(Korvid::KEY_RETURN, u'\r');
    EXPECT_THAT(logText(), HasSubstr("> x = 1234567890\n> \n"));
    pressKey(Korvid::KEY_UP);
    EXPECT_EQ(console->entry, "x = 1234567890") << "an empty line does not replace the history";
    pressKey(Korvid::KEY_DOWN);
    EXPECT_EQ(console->entry, "");
    // These keys act on an empty entry: none may add a character, and Backspace has nothing to
    // remove.
    pressKey(Korvid::KEY_LSHIFT);
    pressKey(Korvid::KEY_LEFT);
    pressKey(Korvid::KEY_BACKSPACE);
    EXPECT_EQ(console->entry, "");
}

TEST_F(Console, OverrideModeShowsNothingPrintedAndTakesOnlyTabAndF4)
{
    startConsole(true);
    // Set before override mode begins and then replaced, so the final check finds only the line
    // set during it.
    console->setLine(0, "mine");
    console->setOverride(true);
    EXPECT_FALSE(console->hidden);
    console->setLine(0, "owned by the script");
    // Valid rows run from 0 to max_height - 1; the numbers just outside on both sides must be
    // ignored.
    console->setLine(-1, "ignored");
    console->setLine(console->max_height, "ignored");
    console->execute("debugPrint('quiet') error('also quiet')");
    type("typed");
    EXPECT_EQ(console->entry, "");
    EXPECT_EQ(printedLines(), (Lines{"owned by the script"}));
    EXPECT_THAT(logText(), HasSubstr("quiet\nError running: LUA_ERRRUN\nLUA ERROR:")) << "the log still collects";
    pressKey(Korvid::KEY_F4);
    EXPECT_FALSE(console->overrideMode);
    EXPECT_FALSE(console->hidden);
    EXPECT_EQ(printedLines(), Lines{});
}

TEST_F(Console, ResetClearsAtTheNextTick)
{
    startConsole(true);
    pressKey(Korvid::KEY_TAB);
    submit("debugPrint('shown')");
    type("half");
    // Sets the flag directly instead of calling setOverride, which would also show the console, so
    // the state before the reset is known.
    console->overrideMode = true;
    console->reset();
    // The echoed command and its output are still there: reset() only asks for the clearing, and
    // tick() does it.
    EXPECT_EQ(printedLines().size(), 2u);
    console->tick();
    EXPECT_EQ(printedLines(), Lines{});
    EXPECT_EQ(console->entry, "");
    EXPECT_FALSE(console->overrideMode);
    EXPECT_FALSE(console->hidden) << "clearing does not show or hide";
}

TEST_F(Console, SubscribingAgainKeepsOneKeyListener)
{
    startConsole(true);
    console->setup_events();
    pressKey(Korvid::KEY_TAB);
    EXPECT_FALSE(console->hidden) << "a second entry would toggle it back";
}

TEST_F(Console, DyingConsoleStopsListeningToKeys)
{
    startConsole(true);
    console->die();
    pressKey(Korvid::KEY_TAB);
    EXPECT_TRUE(console->hidden);
    // Clearing the flag removes the other reason for ignoring Tab, so a listener still registered
    // would now show the console.
    console->done = false;
    pressKey(Korvid::KEY_TAB);
    EXPECT_TRUE(console->hidden) << "the listener entry is gone, not just ignored";
}

} // namespace
