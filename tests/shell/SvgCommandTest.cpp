/*
 * Checks the text layer beneath the SVG loader: splitting attribute text into tokens, grouping
 * tokens into commands with numbers, and reading colours, nested text and numeric attributes. The
 * inputs are literal strings or small TinyXML documents, so no screen or font is needed. Several
 * expectations pin down lenient number reading, where a leading number counts and whatever follows
 * it is ignored.
 */
#include "svgcommand.h"
#include "svgvalues.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

using Korvid::Color;
using Korvid::String;

namespace {

// Converts the engine's strings to std::string so that whole lists can be compared and printed by
// the test library.
std::vector<std::string> tokens(const char* text)
{
    std::vector<std::string> result;
    for (const String& token : tokenize(text))
        result.push_back(token.getSTLString());
    return result;
}

} // namespace

TEST(SvgTokenize, SplitsOnEveryCharacterOutsideLettersDigitsAndSigns)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(tokens("#ff8800"), List{"ff8800"});
    EXPECT_EQ(tokens("font-size:18px;fill:#00ff00"), (List{"font-size", "18px", "fill", "00ff00"}));
    // The minus sign is a token character and does not start a new token, so "10-5" stays whole.
    // Further on, cmdparse reads it as 10.
    EXPECT_EQ(tokens("10-5"), List{"10-5"});
    EXPECT_EQ(tokens("translate(10,0)  scale( 2 )"), (List{"translate", "10", "0", "scale", "2"}));
    EXPECT_EQ(tokens(""), List{});
    EXPECT_EQ(tokens(" ;,()\t\n"), List{});
    // The two bytes of a UTF-8 accented letter act as separators like any other character outside
    // the set.
    EXPECT_EQ(tokens("M0,0\xC3\xA9L1"), (List{"M0", "0", "L1"}));
}

TEST(SvgCmdparse, WordsStartCommandsAndNumbersJoinTheLastOne)
{
    // The 7 and 8 come before any word and are dropped, having no command to join. "10-5" counts
    // as 10, "1e3" as 1000 and "1.5px" as 1.5.
    const std::vector<svgcommand> commands = cmdparse("7 8 M 0,0 L 10-5 1e3 1.5px z");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].word.getSTLString(), "M");
    EXPECT_EQ(commands[0].numbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(commands[1].word.getSTLString(), "L");
    EXPECT_EQ(commands[1].numbers, (std::vector<double>{10, 1000, 1.5}));
    EXPECT_EQ(commands[2].word.getSTLString(), "z");
    EXPECT_TRUE(commands[2].numbers.empty());
}

TEST(SvgCmdparse, LetterJoinedToANumberIsAWord)
{
    // The tokens are M0, 0L10, 0L10 and 10. The first starts with a letter and becomes the word;
    // both 0L10 start with a digit and give just their leading 0. That leaves one command with 0,
    // 0, 10.
    const std::vector<svgcommand> commands = cmdparse("M0 0L10 0L10 10");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].word.getSTLString(), "M0");
    EXPECT_EQ(commands[0].numbers, (std::vector<double>{0, 0, 10}));
}

TEST(SvgColorFrom, HexTextBecomesAnOpaqueColour)
{
    struct Case {
        const char* text;
        bool ok;
        int r, g, b;
    };
    // The text is read as one hex number whose low 24 bits are the colour. "abc" is 0x000abc,
    // giving 0, 10, 188, and the leading 1 of "1ff8800" falls away. "beige" stops at the i,
    // leaving 0xbe = 190 in blue. Text with no leading hex digit gives white and false.
    for (const Case& c : std::vector<Case>{{"ffffff", true, 255, 255, 255}, {"ff8800", true, 255, 136, 0},
             {"00ff00", true, 0, 255, 0}, {"abc", true, 0, 10, 188}, {"1ff8800", true, 255, 136, 0},
             {"beige", true, 0, 0, 190}, {"none", false, 255, 255, 255}, {"", false, 255, 255, 255}}) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected result, so the check fails unless colorFrom
        // writes the flag.
        bool ok = !c.ok;
        const Color color = colorFrom(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_DOUBLE_EQ(color.r, c.r / 255.0);
        EXPECT_DOUBLE_EQ(color.g, c.g / 255.0);
        EXPECT_DOUBLE_EQ(color.b, c.b / 255.0);
        EXPECT_DOUBLE_EQ(color.a, 1.0);
    }
}

TEST(SvgExtractText, JoinsNestedTextInDocumentOrder)
{
    TiXmlDocument document;
    document.Parse("<text x='1'>Hello,<tspan>wide<tspan>big world</tspan></tspan><!-- note -->!</text>");
    ASSERT_FALSE(document.Error());
    EXPECT_EQ(extract_text(document.RootElement()).getSTLString(), "Hello,widebig world!");
    // Given a text node, only that node's text is returned, without its siblings.
    EXPECT_EQ(extract_text(document.RootElement()->FirstChild()).getSTLString(), "Hello,");
    EXPECT_EQ(extract_text(nullptr).getSTLString(), "");

    TiXmlComment comment("note");
    EXPECT_EQ(extract_text(&comment).getSTLString(), "");
}

TEST(SvgNumberAttribute, ReadsTheLeadingNumberAndIgnoresUnits)
{
    TiXmlDocument document;
    document.Parse("<rect a='800px' b=' 12.5' c='px800' d='' e='-3e2mm'/>");
    const TiXmlElement* element = document.RootElement();
    double value = -1;
    EXPECT_TRUE(numberAttribute(element, "a", &value));
    EXPECT_EQ(value, 800);
    EXPECT_TRUE(numberAttribute(element, "b", &value));
    EXPECT_EQ(value, 12.5);
    EXPECT_TRUE(numberAttribute(element, "e", &value));
    EXPECT_EQ(value, -300);
    // The 7 shows that a failed read leaves the caller's value untouched.
    value = 7;
    EXPECT_FALSE(numberAttribute(element, "c", &value));
    EXPECT_FALSE(numberAttribute(element, "d", &value));
    EXPECT_FALSE(numberAttribute(element, "missing", &value));
    EXPECT_EQ(value, 7);
}
