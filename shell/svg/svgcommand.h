#pragma once

#include "KorvString.h"

#include <vector>

// One word of SVG path or transform data and the numbers written after it.
struct svgcommand {
    Korvid::String word;
    std::vector<double> numbers;
};

// Splits text into runs of ASCII letters, digits, '.', '+' and '-'; every other
// character separates runs and is dropped. No empty tokens.
std::vector<Korvid::String> tokenize(const Korvid::String& text);

// Groups tokens into commands: a token with no numeric prefix starts a command, any
// other token's numeric prefix joins the last command (numbers before the first word
// are dropped).
std::vector<svgcommand> cmdparse(const Korvid::String& text);
