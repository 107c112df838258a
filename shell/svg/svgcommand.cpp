/*
 * Cuts SVG text into word and number tokens and, for path and transform data, gathers the numbers
 * behind the word they follow.
 */
#include "svgcommand.h"

#include "svgvalues.h"

using Korvid::String;

namespace {

bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+'
        || c == '-';
}

} // namespace

std::vector<String> tokenize(const String& text)
{
    std::vector<String> tokens;
    String current;
    for (char c : text.getSTLString()) {
        if (isTokenCharacter(c)) {
            current.append(c);
        } else if (current.size() > 0) {
            tokens.push_back(current);
            current = String();
        }
    }
    // A last token that runs to the end of the text has no separator to store it.
    if (current.size() > 0)
        tokens.push_back(current);
    return tokens;
}

std::vector<svgcommand> cmdparse(const String& text)
{
    std::vector<svgcommand> commands;
    for (const String& token : tokenize(text)) {
        double value = 0;
        // "translate(10,20)" becomes one command, the word "translate" with numbers {10, 20}.
        if (!leadingNumber(token.c_str(), &value))
            commands.push_back(svgcommand{token, {}});
        else if (!commands.empty())
            commands.back().numbers.push_back(value);
    }
    return commands;
}
