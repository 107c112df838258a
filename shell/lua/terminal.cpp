// The console side of terminal_auto: labels, keys, paging and the log.
#include "terminal.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "dos.h"
#include "storedfunc.h"

#include <lua.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kMoreprompt = "<PRESS RETURN FOR MORE>";
constexpr const char* kFontName = "mono";
constexpr int kLabelSize = 24;
// 24 points at 72 dots per inch, in FreeType's 26.6 units.
constexpr FT_F26Dot6 kCharSize = kLabelSize * 64;
constexpr double kMargin = 10;
// The line height taken when the font is missing, so the console's sizes stay usable.
constexpr double kFallbackLineHeight = kLabelSize;

// The font the console draws with; null when none is registered or it cannot render.
Korvid::Font* consoleFont()
{
    Korvid::Font* font = Korvid::CoreServices::getInstance()->getFontManager()->getFontByName(kFontName);
    return font && font->isValid() ? font : nullptr;
}

// Takes the fifteen consecutive key codes from KEY_NUMLOCK on as one block, so it relies on their
// order; handleKey drops these keys even when they carry a character.
bool isLockOrModifier(int key)
{
    return key >= Korvid::KEY_NUMLOCK && key <= Korvid::KEY_NUMLOCK + 14;
}

} // namespace

const Korvid::Color terminal_auto::output_color(1.0, 1.0, 0.0, 1.0);
const Korvid::Color terminal_auto::entry_color(0.0, 1.0, 1.0, 1.0);
const Korvid::Color terminal_auto::error_color(1.0, 0.5, 0.5, 1.0);

terminal_auto* terminal_auto::_singleton = nullptr;

terminal_auto::terminal_auto()
    : enabled(debugMode)
{
    // The log member was opened before this body ran, so errno may still tell why that failed;
    // zero gives "not opened" instead.
    if (!log.isOpen())
        Korvid::Logger::log("%s cannot be written (%s); script messages go to the error stream instead\n", log_path,
            errno ? std::strerror(errno) : "not opened");
    // Set before the game log is handed over, as writeGameLog drops lines while there is no
    // singleton.
    _singleton = this;
    Korvid::Logger::setGameLog(writeGameLog);
}

terminal_auto::~terminal_auto()
{
    // The handlers that the interpreter's end deletes write no counts.
    failingHandlers.clear();
    // Stored functions belong to their receivers and may outlive the console. With a null owner
    // their destructor returns at once and uses neither this set nor the closed interpreter.
    for (storedfunc* stored : storedFunctions)
        stored->owner = nullptr;
    if (luaState)
        closeInterpreter();
    if (keySource)
        keySource->removeAllHandlersForListener(this);
    // A console constructed later has taken over both the singleton and the game log, so an older
    // one leaves them alone.
    if (_singleton == this) {
        // Another thread's line may be on its way to this log until the log is unset.
        Korvid::Logger::setGameLog(nullptr);
        _singleton = nullptr;
    }
    delete screen;
}

terminal_auto* terminal_auto::singleton()
{
    return _singleton;
}

void terminal_auto::writeGameLog(const char* line)
{
    if (_singleton)
        _singleton->write_log(line);
}

void terminal_auto::write_log(const std::string& record)
{
    // The exchange makes the first failed append speak once, even when several threads fail
    // together.
    if (!log.isOpen())
        Korvid::Logger::log("%s\n", record.c_str());
    else if (!log.append(record) && !logFailureSaid.exchange(true))
        Korvid::Logger::log("%s is not being written (%s): its lines that cannot be written at once are left out\n",
            log_path, errno == EAGAIN ? "a pipe that is not being read" : std::strerror(errno));
}

void terminal_auto::insert()
{
    // A second insert would overwrite luaState with another interpreter and add the labels again.
    if (isInserted())
        return;
    automaton::insert();
    init_interpreter();
    measure();
    if (!enabled)
        return;
    makeLabels();
    setup_events();
}

void terminal_auto::measure()
{
    line_height = kFallbackLineHeight;
    if (Korvid::Font* font = consoleFont()) {
        FT_Face face = font->getFace();
        // Sizes the face before its metrics are read. They are in 26.6 units too, so a height of
        // 1800 becomes 28.125.
        if (FT_Set_Char_Size(face, kCharSize, kCharSize, 72, 72) == 0 && face->size->metrics.height > 0)
            line_height = face->size->metrics.height / 64.0;
    }
    // The 20 is a margin above and below, and the row taken off is the entry line's: a surface 540
    // high with lines of 24 gives 21 whole rows, so 20 for output.
    max_height = std::max(1, static_cast<int>((surface_height - 20) / line_height) - 1);
    // Scales 67 characters per 960 units of width, rounded down: 480 gives 33. At least 1, because
    // print_lines cuts by this width and would never advance with 0.
    max_width = std::max(1, static_cast<int>(surface_width / 960.0 * 67));
}

Korvid::ScreenLabel* terminal_auto::makeLabel()
{
    auto* label = new Korvid::ScreenLabel("", kLabelSize, kFontName, 0, false);
    label->setPositionMode(Korvid::POSITION_TOPLEFT);
    ownedDispatchers.push_back(label);
    return label;
}

void terminal_auto::makeLabels()
{
    // Without a font lineLabels stays empty and entryLabel null, which the printing and clearing
    // methods allow for.
    if (!consoleFont())
        return;
    for (int line = 0; line < max_height; ++line)
        lineLabels.push_back(makeLabel());
    output_cycle();
    entryLabel = makeLabel();
    entryLabel->setPosition(kMargin, surface_height - line_height - kMargin);
    entryLabel->setColor(entry_color);
}

void terminal_auto::output_cycle()
{
    const int count = static_cast<int>(lineLabels.size());
    if (count == 0)
        return;
    const int first = lineCount < count - 1 ? 0 : lineCount - count + 1;
    for (int row = 0; row < count; ++row)
        lineLabels[(first + row) % count]->setPosition(kMargin, line_height * row + kMargin);
}

void terminal_auto::setup_events()
{
    Korvid::Core* core = Korvid::CoreServices::getInstance()->getCore();
    if (!core)
        return;
    keySource = core->getInput();
    // Called again by a room that cleared the listeners; one entry stays one.
    keySource->removeAllHandlersForListener(this);
    keySource->addEventListener(this, Korvid::EVENT_KEYDOWN);
}

void terminal_auto::die()
{
    automaton::die();
    if (enabled && keySource)
        keySource->removeAllHandlersForListener(this);
}

void terminal_auto::tick()
{
    // Runs outside debug mode too, since the log takes the counts there as well.
    endRepeats();
    if (!enabled || !resetPending)
        return;
    entry.clear();
    minireset();
    // Only the flag is dropped, not through leaveOverride, so the console stays shown or hidden as
    // it was.
    overrideMode = false;
    resetPending = false;
}

void terminal_auto::print_line(const std::string& text, const Korvid::Color& colour)
{
    if (!enabled || overrideMode)
        return;
    // Moves the labels for the coming line, so it must run before lineCount rises.
    output_cycle();
    if (!lineLabels.empty()) {
        Korvid::ScreenLabel* label = lineLabels[lineCount % lineLabels.size()];
        label->setText(text);
        label->setColor(colour);
    }
    ++lineCount;
}

void terminal_auto::print_lines(const std::string& text, const Korvid::Color& colour, int limit)
{
    if (!enabled || overrideMode)
        return;
    if (limit < 0)
        limit = max_height;
    const std::size_t width = static_cast<std::size_t>(max_width);
    std::size_t position = 0;
    // A piece that is cut continues at the next character, while one ended by a feed skips the
    // feed. With a width of 67, 150 characters without feeds give 67, 67 and 16; exactly 67 and a
    // feed give one line. Empty text prints nothing, and a feed at the very end adds no empty
    // line.
    for (int printed = 0; position < text.size(); ++printed) {
        if (limit != 0 && printed >= limit) {
            pending = text.substr(position);
            pendingColor = colour;
            setEntry(kMoreprompt);
            return;
        }
        const std::size_t feed = text.find('\n', position);
        const std::size_t end = feed == std::string::npos ? text.size() : feed;
        const bool cut = end - position > width;
        print_line(text.substr(position, cut ? width : end - position), colour);
        position = cut ? position + width : end + 1;
    }
}

void terminal_auto::print_errorcode(int status, bool compiling)
{
    print_error(std::string("Error ") + (compiling ? "compiling: " : "running: ") + readable_error(status));
}

void terminal_auto::print_error(const std::string& text, const std::string& record)
{
    // Limit 0, so an error is shown whole and never waits behind the prompt. An override keeps it
    // off the console but not out of the log.
    print_lines(text, error_color, 0);
    write_log(record.empty() ? text : record);
}

void terminal_auto::setLine(int index, const std::string& text)
{
    if (index >= 0 && index < static_cast<int>(lineLabels.size()))
        lineLabels[index]->setText(text);
}

void terminal_auto::setColor(int index, const Korvid::Color& colour)
{
    if (index >= 0 && index < static_cast<int>(lineLabels.size()))
        lineLabels[index]->setColor(colour);
}

void terminal_auto::setEntry(const std::string& text)
{
    if (entryLabel)
        entryLabel->setText(text);
}

void terminal_auto::minireset()
{
    if (!enabled)
        return;
    // Zero before output_cycle, so that label 0 returns to the top row.
    lineCount = 0;
    output_cycle();
    for (Korvid::ScreenLabel* label : lineLabels)
        label->setText("");
    setEntry("");
}

void terminal_auto::reset()
{
    if (enabled)
        resetPending = true;
}

void terminal_auto::set_hidden(bool hide)
{
    if (!enabled)
        return;
    hidden = hide;
    // Deleted in both cases, so that showing twice leaves one screen. The labels must survive
    // this, because the next screen gets the same ones, still holding their texts.
    delete screen;
    screen = nullptr;
    if (hide)
        return;
    screen = new Korvid::Screen();
    for (Korvid::ScreenLabel* label : lineLabels)
        screen->addChild(label);
    if (entryLabel)
        screen->addChild(entryLabel);
}

void terminal_auto::setOverride(bool takeOver)
{
    overrideMode = takeOver;
    // Taking over shows the console and giving it up hides it. Meanwhile print_line and
    // print_lines do nothing, and setLine, setColor and setEntry still reach the labels.
    set_hidden(!takeOver);
    minireset();
}

void terminal_auto::leaveOverride()
{
    setOverride(false);
    minireset();
    // Comes last because setOverride(false) has just hidden the console.
    set_hidden(false);
}

void terminal_auto::process_entry()
{
    if (!enabled)
        return;
    // A copy, because entry is emptied before the script runs; what the script leaves in entry is
    // then kept.
    const std::string line = entry;
    write_log("> " + line);
    print_line("> " + line, entry_color);
    // An empty line is still logged, echoed and run, but does not replace the command that the up
    // key recalls.
    if (!line.empty())
        lastCommand = line;
    entry.clear();
    execute(line);
}

void terminal_auto::showEntry()
{
    const std::size_t width = static_cast<std::size_t>(max_width);
    // Shows the end of a long entry, where typing goes on: of 70 characters at width 67, the last
    // 67.
    setEntry(entry.size() > width ? entry.substr(entry.size() - width) : entry);
}

void terminal_auto::handleEvent(Korvid::Event* event)
{
    if (!enabled || done || event->getEventCode() != Korvid::EVENT_KEYDOWN)
        return;
    auto* input = Korvid::InputEvent::of(event);
    if (input)
        handleKey(input->key, input->charCode);
}

void terminal_auto::handleKey(int key, char16_t character)
{
    // These two keys end an override, so they must pass both the override check and the paging
    // check below.
    const bool takesOverride = key == Korvid::KEY_TAB || key == Korvid::KEY_F4;
    if (hidden && key != Korvid::KEY_TAB)
        return;
    if (overrideMode && !takesOverride)
        return;
    if (!pending.empty()) {
        if (key == Korvid::KEY_RETURN) {
            // print_lines takes its text by reference and may store a new remainder in pending, so
            // it gets a copy and pending is emptied first.
            const std::string rest = pending;
            pending.clear();
            print_lines(rest, pendingColor, 1);
            return;
        }
        if (!takesOverride)
            return;
        // Tab and F4 give up the waiting text and then do their usual work.
        pending.clear();
    }
    switch (key) {
    case Korvid::KEY_BACKSPACE:
        if (!entry.empty())
            entry.pop_back();
        showEntry();
        return;
    case Korvid::KEY_RETURN:
        setEntry("");
        process_entry();
        return;
    case Korvid::KEY_UP:
        if (!lastCommand.empty())
            entry = lastCommand;
        showEntry();
        return;
    case Korvid::KEY_DOWN:
        entry.clear();
        showEntry();
        return;
    case Korvid::KEY_RIGHT:
    case Korvid::KEY_LEFT:
        return;
    case Korvid::KEY_TAB:
        if (overrideMode)
            leaveOverride();
        else
            set_hidden(!hidden);
        return;
    case Korvid::KEY_F4:
        if (overrideMode)
            leaveOverride();
        return;
    default:
        if (isLockOrModifier(key) || character == 0)
            return;
        // Only the low byte is kept, so one key adds one byte and the backspace's pop_back takes
        // back just that.
        entry += static_cast<char>(character & 0xFF);
        showEntry();
    }
}
