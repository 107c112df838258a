#pragma once

#include "KorvUITextInputRecords.h"

#include <vector>

namespace Korvid {

// The occurrences of a text in a list of lines and the current one among them.
class UITextFinder {
public:
    // Every non-overlapping, byte-exact occurrence, line by line from the left. An empty
    // text finds nothing. The current index stays as it was.
    void search(const std::vector<String>& lines, const String& text);
    void clear() { matches.clear(); }

    // Moves the current index one step, wrapping at both ends; false without matches.
    bool step(int direction);
    // The current match, or null when the index lies outside the list.
    const FindMatch* current() const;
    FindMatch* current();
    void setIndex(int newIndex) { index = newIndex; }
    int getIndex() const { return index; }
    const std::vector<FindMatch>& getMatches() const { return matches; }

private:
    std::vector<FindMatch> matches;
    int index = 0;
};

} // namespace Korvid
