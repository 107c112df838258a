#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <utility>
#include <vector>

namespace Korvid {

// One font face read whole from a font file and kept in memory; FreeType reads the
// face from that copy. Each font has its own FreeType library instance.
class Font : public ObjectLife {
public:
    // Reads the file through the file layer. A file that cannot be read leaves the font
    // not loaded; one that FreeType rejects leaves it loaded but not valid.
    explicit Font(const String& path);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font();

    bool isLoaded() const { return loaded; }
    // Marks the font loaded or not; the face stays as it is (isValid still guards its use).
    void setLoaded(bool value) { loaded = value; }
    bool isValid() const { return valid; }
    // The face, with its Unicode character map selected; meaningful only while valid.
    FT_Face getFace() const { return face; }
    String getFontName() const { return fontName; }
    void setFontName(String name) { fontName = std::move(name); }
    String getFontPath() const { return fontPath; }

private:
    bool readFile(const String& path);
    void createFace();

    bool loaded = false;
    String fontPath;
    String fontName;
    std::vector<unsigned char> fileData;
    bool valid = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

} // namespace Korvid
