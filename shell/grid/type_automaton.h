#pragma once

#include "KorvString.h"
#include "KorvWatchedOwned.h"
#include "gfxcontainer.h"
#include "program.h"

#include <array>
#include <string>

class TypeScene;

// The scale of the 280 x 192 grid image and its top-left corner in window pixels, shared
// by every grid and brought up to date by rinse_offset.
extern int col40factor;
extern int col40xo;
extern int col40yo;

// The character grid: 40 columns by 24 rows of glyph codes (bit 7 the inverse bit) with
// a 280 x 192 pixel layer (the gfxcontainer part) drawn over it by its own scene. Only
// the grid inserted last is drawn.
class type_automaton : public automaton, public gfxcontainer {
public:
    static constexpr int columns = 40;
    static constexpr int rows = 24;
    static constexpr int cell_count = columns * rows;
    static constexpr int pixel_width = 280;
    static constexpr int pixel_height = 192;

    // Cells spaces, both dirty marks set, no scene until insert.
    type_automaton();
    // Deletes the scene unless it ended before, and stops being the singleton.
    ~type_automaton() override;

    // Inserts the automaton, makes its scene and becomes the singleton.
    void insert() override;
    // Ends the program (Quit).
    virtual void BackOut();
    // The grid inserted last, or null.
    static type_automaton* singleton();
    gfxcontainer* toGfx() { return this; }
    // Null once the scene ended: a script may list it in a manager of its own, which deletes
    // it as it ends, or delete it.
    TypeScene* displayScene() const { return typeScene; }

    // Cell writes outside the grid are ignored; every write sets screen_dirty.
    void set(int col, int row, unsigned char ch, bool inverse);
    // The text's bytes into the row from `col`, stopping after column 39.
    void set(int col, int row, const char* text, bool inverse);
    void set(int col, int row, const Korvid::String& text, bool inverse);
    // The text centred in a field `width` wide, cut to fit (keeping a closing ']');
    // with `blank` the field is first filled with spaces.
    void set_centered(int col, int row, int width, const char* text, bool blank, bool inverse);
    void set_centered(int col, int row, int width, const Korvid::String& text, bool blank, bool inverse);
    void fill(int col, int row, int w, int h, unsigned char ch, bool inverse);
    // The text's first byte, or a space for an empty text.
    void fill(int col, int row, int w, int h, const Korvid::String& text, bool inverse);
    // The cell as a one-byte text; empty for a cell holding 0 or outside the grid.
    Korvid::String get(int col, int row) const;
    // Every cell a space.
    void clear();
    // Rows move up one (scroll) or down one (rscroll); the freed row becomes spaces.
    void scroll();
    void rscroll();

    // An extra offset in window pixels, applied at the next rinse_offset.
    void apply_offset(int x, int y);
    // Recomputes the shared scale and corner from the window size when offset_dirty.
    void rinse_offset();
    // The shared scale after rinse_offset.
    double factor();

    // Reads up to 960 bytes of a file of the archive search path into the cells; sets
    // screen_dirty whether or not it opened.
    void load_text(const char* path);
    void load_text(const Korvid::String& path);
    // The same from a native file relative to the working folder.
    void load_text_external(const char* path);
    // Puts the 960 cells in place of a native file inside the working folder (see
    // ReplacingFile); whether they are. Paths that leave it are refused, and failures reported,
    // with a line naming the file and the reason in the game's log.
    bool save_text(const char* path);
    bool save_text(const Korvid::String& path);
    // Does nothing.
    void dump() {}

    Korvid::WatchedOwned<TypeScene> typeScene;
    std::array<unsigned char, cell_count> cells{};
    bool screen_dirty = true;
    bool offset_dirty = true;
    int offx = 0;
    int offy = 0;

private:
    static bool inside(int col, int row);
    void fillRow(int row, unsigned char ch);

    static type_automaton* _singleton;
};
