/*
 * Keeps a grid of one-byte character cells, whose top bit marks inverse, and works out where its
 * image sits on the surface. The writers change cells and raise screen_dirty; loading and saving
 * move the cells as raw bytes. insert() creates the scene and makes this grid the singleton.
 * Placement is lazy: apply_offset() only notes the offset, and factor() has rinse_offset() compute
 * the scale and origin when they are out of date.
 */
#include "type_automaton.h"

#include "KorvLogger.h"
#include "KorvReadableFile.h"
#include "KorvReplacingFile.h"
#include "KorvidTemplateApp.h"
#include "dos.h"
#include "typescene.h"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

// These three are shared by all grids and hold the result of whichever one last ran
// rinse_offset().
int col40factor = 0;
int col40xo = 0;
int col40yo = 0;

type_automaton* type_automaton::_singleton = nullptr;

namespace {

constexpr unsigned char kSpace = ' ';
constexpr unsigned char kInverseBit = 0x80;

// Inverse turns 0x41 into 0xC1. A byte that already has the top bit keeps it even when `inverse`
// is false.
unsigned char withInverse(unsigned char ch, bool inverse)
{
    return inverse ? static_cast<unsigned char>(ch | kInverseBit) : ch;
}

} // namespace

type_automaton::type_automaton()
    : gfxcontainer(pixel_width, pixel_height)
{
    cells.fill(kSpace);
}

type_automaton::~type_automaton()
{
    // The scene was given a pointer to this grid, so it goes first, while the cells still exist.
    typeScene.reset();
    // Another grid may have taken over as singleton since; its entry is left alone.
    if (_singleton == this)
        _singleton = nullptr;
}

void type_automaton::insert()
{
    if (isInserted())
        return;
    automaton::insert();
    typeScene.reset(new TypeScene(this, false));
    _singleton = this;
}

void type_automaton::BackOut()
{
    Quit();
}

type_automaton* type_automaton::singleton()
{
    return _singleton;
}

bool type_automaton::inside(int col, int row)
{
    return col >= 0 && col < columns && row >= 0 && row < rows;
}

void type_automaton::set(int col, int row, unsigned char ch, bool inverse)
{
    if (inside(col, row))
        cells[static_cast<size_t>(row * columns + col)] = withInverse(ch, inverse);
    screen_dirty = true;
}

void type_automaton::set(int col, int row, const char* text, bool inverse)
{
    screen_dirty = true;
    if (!text)
        return;
    // Text is cut at the right edge, not wrapped. Columns left of 0 are passed over, so a text at
    // column -2 shows from its third byte.
    for (const char* byte = text; *byte && col < columns; ++byte, ++col)
        set(col, row, static_cast<unsigned char>(*byte), inverse);
}

void type_automaton::set(int col, int row, const Korvid::String& text, bool inverse)
{
    set(col, row, text.c_str(), inverse);
}

void type_automaton::set_centered(int col, int row, int width, const char* text, bool blank, bool inverse)
{
    set_centered(col, row, width, Korvid::String(text ? text : ""), blank, inverse);
}

void type_automaton::set_centered(int col, int row, int width, const Korvid::String& text, bool blank, bool inverse)
{
    if (blank)
        fill(col, row, width, 1, kSpace, inverse);
    std::string shown = text.getSTLString();
    const int length = static_cast<int>(shown.size());
    if (length > width) {
        // A cut text that ended in a bracket keeps it: "[Continue]" in width 6 shows as "[Cont]".
        const bool closing = !shown.empty() && shown.back() == ']';
        shown.resize(static_cast<size_t>(std::max(0, width)));
        if (closing && !shown.empty())
            shown.back() = ']';
    }
    // The spare room is halved rounding down: width 10 with 7 characters gives 3 >> 1 = 1. A start
    // at `columns` already shows nothing, so that is the upper limit.
    const int64_t start = int64_t{col} + ((int64_t{width} - static_cast<int64_t>(shown.size())) >> 1);
    set(static_cast<int>(std::clamp<int64_t>(start, INT32_MIN, columns)), row, shown.c_str(), inverse);
}

void type_automaton::fill(int col, int row, int w, int h, unsigned char ch, bool inverse)
{
    // Clipped first, in wide arithmetic: script sizes may be huge or overflow.
    const int left = static_cast<int>(std::max<int64_t>(col, 0));
    const int top = static_cast<int>(std::max<int64_t>(row, 0));
    // The far edges count from the unclipped col and row: col -2 with w 5 fills columns 0 to 2. A
    // negative size leaves the loops empty.
    const int right = static_cast<int>(std::min<int64_t>(int64_t{col} + w, columns));
    const int bottom = static_cast<int>(std::min<int64_t>(int64_t{row} + h, rows));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            set(x, y, ch, inverse);
    screen_dirty = true;
}

void type_automaton::fill(int col, int row, int w, int h, const Korvid::String& text, bool inverse)
{
    const unsigned char ch = text.size() ? static_cast<unsigned char>(text.c_str()[0]) : kSpace;
    fill(col, row, w, h, ch, inverse);
}

Korvid::String type_automaton::get(int col, int row) const
{
    if (!inside(col, row))
        return Korvid::String();
    const char byte = static_cast<char>(cells[static_cast<size_t>(row * columns + col)]);
    // A zero cell answers the empty text, just as a position outside the grid does.
    return Korvid::String(&byte, byte ? 1 : 0);
}

void type_automaton::fillRow(int row, unsigned char ch)
{
    std::fill_n(cells.begin() + row * columns, columns, ch);
}

void type_automaton::clear()
{
    cells.fill(kSpace);
    screen_dirty = true;
}

void type_automaton::scroll()
{
    std::copy(cells.begin() + columns, cells.end(), cells.begin());
    fillRow(rows - 1, kSpace);
    screen_dirty = true;
}

void type_automaton::rscroll()
{
    // Here the cells move towards the end, so copying starts from the back; going forwards would
    // overwrite cells not yet read.
    std::copy_backward(cells.begin(), cells.end() - columns, cells.end());
    fillRow(0, kSpace);
    screen_dirty = true;
}

void type_automaton::apply_offset(int x, int y)
{
    offx = x;
    offy = y;
    offset_dirty = true;
}

void type_automaton::rinse_offset()
{
    if (!offset_dirty)
        return;
    // The largest whole scale that fits both ways: a surface 3.5 images wide and 2.2 high gives 2,
    // and one smaller than the image gives 0.
    col40factor = std::max(0, std::min(surface_width / pixel_width, surface_height / pixel_height));
    // In wide arithmetic: an offset near the int limit places the grid at the limit.
    const auto origin = [](int window, int image, int offset) {
        // Centres, then shifts: a window of 800, an image of 640 and an offset of 10 give 80 + 10
        // = 90.
        return static_cast<int>(std::clamp<int64_t>((int64_t{window} - image) / 2 + offset, INT32_MIN, INT32_MAX));
    };
    col40xo = origin(surface_width, pixel_width * col40factor, offx);
    col40yo = origin(surface_height, pixel_height * col40factor, offy);
    offset_dirty = false;
}

double type_automaton::factor()
{
    rinse_offset();
    return col40factor;
}

void type_automaton::load_text(const char* path)
{
    load_text(Korvid::String(path ? path : ""));
}

void type_automaton::load_text(const Korvid::String& path)
{
    screen_dirty = true;
    PHYSFS_File* file = Korvid::ReadableFile::openArchived(path.getSTLString());
    if (!file)
        return;
    // A short file replaces only the first cells and the rest keep their content; bytes beyond the
    // grid are not read.
    const PHYSFS_sint64 count = PHYSFS_readBytes(file, cells.data(), cells.size());
    if (count < 0)
        Korvid::Logger::log("Grid file %s could not be read\n", path.c_str());
    PHYSFS_close(file);
}

void type_automaton::load_text_external(const char* path)
{
    screen_dirty = true;
    FILE* file = path ? Korvid::ReadableFile::openNative(path, "rb") : nullptr;
    if (!file)
        return;
    std::fread(cells.data(), 1, cells.size(), file);
    std::fclose(file);
}

bool type_automaton::save_text(const char* path)
{
    if (!path || !safe_write_path(path))
        return false;
    // The cells go out row after row without line ends, the layout both loaders read back.
    if (Korvid::ReplacingFile::replace(path, cells.data(), cells.size()))
        return true;
    Korvid::Logger::logForGame("Grid file %s could not be written: %s\n", path, std::strerror(errno));
    return false;
}

bool type_automaton::save_text(const Korvid::String& path)
{
    return save_text(path.c_str());
}
