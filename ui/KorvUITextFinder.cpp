/*
 * Lists a text's matches as byte ranges per line and keeps an index into them that a new search
 * leaves alone, so it is checked or wrapped when used.
 */
#include "KorvUITextFinder.h"

namespace Korvid {

void UITextFinder::search(const std::vector<String>& lines, const String& text)
{
    matches.clear();
    // An empty text matches everywhere without advancing, so the inner loop would never end.
    if (text.size() == 0)
        return;
    const int length = static_cast<int>(text.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        const std::string& bytes = lines[line].getSTLString();
        for (size_t at = bytes.find(text.getSTLString()); at != std::string::npos;
             at = bytes.find(text.getSTLString(), at + text.size())) {
            const int column = static_cast<int>(at);
            matches.push_back({static_cast<int>(line), column, column + length});
        }
    }
}

bool UITextFinder::step(int direction)
{
    if (matches.empty())
        return false;
    const int count = static_cast<int>(matches.size());
    // Adding count mends the negative remainder: from index 0 of 3, a step of -1 gives -1, then 2.
    index = ((index + direction) % count + count) % count;
    return true;
}

const FindMatch* UITextFinder::current() const
{
    if (index < 0 || index >= static_cast<int>(matches.size()))
        return nullptr;
    return &matches[static_cast<size_t>(index)];
}

FindMatch* UITextFinder::current()
{
    return const_cast<FindMatch*>(static_cast<const UITextFinder*>(this)->current());
}

} // namespace Korvid
