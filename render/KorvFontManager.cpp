/*
 * Keeps fonts in the order of their registration and finds them by name, index or path with linear
 * searches. The list owns its entries, but an entry holds its font as a raw pointer that the
 * manager deletes by hand. A font leaves the list before it is deleted, so a lookup made during
 * the deletion cannot return it.
 */
#include "KorvFontManager.h"

#include "KorvFont.h"

#include <algorithm>

namespace Korvid {

FontManager::FontManager() = default;

FontManager::~FontManager()
{
    // Labels whose font goes look for another one here: they find none.
    std::vector<std::unique_ptr<FontEntry>> entries;
    entries.swap(fonts);
    for (const std::unique_ptr<FontEntry>& entry : entries)
        delete entry->font;
}

void FontManager::registerFont(const String& fontName, const String& fontPath)
{
    auto font = std::make_unique<Font>(fontPath);
    // The font is freed on this return. One that was read but rejected by FreeType counts as
    // loaded and is still registered.
    if (!font->isLoaded())
        return;
    font->setFontName(fontName);
    auto entry = std::make_unique<FontEntry>();
    entry->fontName = fontName;
    entry->font = font.release();
    fonts.push_back(std::move(entry));
}

Font* FontManager::getFontByName(const String& name) const
{
    if (fonts.empty())
        return nullptr;
    for (const std::unique_ptr<FontEntry>& entry : fonts)
        if (entry->fontName == name)
            return entry->font;
    return fonts.front()->font;
}

unsigned int FontManager::getNumFonts() const
{
    return static_cast<unsigned int>(fonts.size());
}

FontEntry* FontManager::getFontEntryByIndex(unsigned int index) const
{
    return index < fonts.size() ? fonts[index].get() : nullptr;
}

FontEntry* FontManager::getFontEntryByFontPath(const String& path) const
{
    for (const std::unique_ptr<FontEntry>& entry : fonts)
        if (entry->font->getFontPath() == path)
            return entry.get();
    return nullptr;
}

void FontManager::removeFontEntry(FontEntry* entry, bool deleteFont)
{
    // Compared by address, so null or another manager's entry changes nothing.
    auto found = std::find_if(
        fonts.begin(), fonts.end(), [entry](const std::unique_ptr<FontEntry>& own) { return own.get() == entry; });
    if (found == fonts.end())
        return;
    // Out of the list first: labels whose font goes look for another one here.
    std::unique_ptr<FontEntry> removed = std::move(*found);
    fonts.erase(found);
    if (deleteFont)
        delete removed->font;
}

} // namespace Korvid
