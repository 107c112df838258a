#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <memory>
#include <vector>

namespace Korvid {

class Font;

// One registration: the name a font was registered under and the font.
class FontEntry : public ObjectLife {
public:
    String fontName;
    // Owned by the manager while the entry is its own.
    Font* font = nullptr;
};

// The registry of fonts by name. It owns the fonts it registered and deletes them
// with itself. Names need not be unique: every registration keeps its own entry.
class FontManager : public ObjectLife {
public:
    FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;
    virtual ~FontManager();

    // Loads the font from the path; a file that cannot be read registers nothing.
    void registerFont(const String& fontName, const String& fontPath);
    // The first font registered under the name; for an unknown name the first font of
    // all; null only while nothing is registered.
    Font* getFontByName(const String& name) const;
    unsigned int getNumFonts() const;
    // Null when the index is not below the count.
    FontEntry* getFontEntryByIndex(unsigned int index) const;
    FontEntry* getFontEntryByFontPath(const String& path) const;
    // Only the manager's own entries are removed; deleteFont also deletes the font,
    // otherwise it becomes the caller's.
    void removeFontEntry(FontEntry* entry, bool deleteFont);

private:
    std::vector<std::unique_ptr<FontEntry>> fonts;
};

} // namespace Korvid
