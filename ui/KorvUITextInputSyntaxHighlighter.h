#pragma once

#include "KorvColor.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <vector>

namespace Korvid {

// One coloured run of text; a token whose text is exactly "\n" stands for a line end.
struct SyntaxHighlightToken {
    Color color;
    String text;
    // Free for the highlighter's own use; the text input does not read it.
    int type = 0;
};

// Turns text into coloured runs for a multi-line text input. The tokens must come in text
// order, join back to the text given, and carry every line end as a token of its own.
// The input keeps only a pointer: the highlighter must outlive its use.
class UITextInputSyntaxHighlighter : public ObjectLife {
public:
    virtual ~UITextInputSyntaxHighlighter() = default;
    virtual std::vector<SyntaxHighlightToken> highlightText(String text) = 0;
};

} // namespace Korvid
