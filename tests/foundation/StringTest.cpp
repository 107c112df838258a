/*
 * Checks the byte string class, which holds UTF-8 text in contents and a UTF-16 copy of it in
 * w_contents. The tests compare these two members directly, because the wide copy may lag behind
 * the bytes until a caller asks for the conversion. Sizes, indexes, searches and pieces count
 * bytes, not characters. Where many inputs matter, a table of cases drives the same checks.
 */
#include "KorvString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvid;

namespace {

std::vector<std::string> texts(const std::vector<String>& strings)
{
    std::vector<std::string> result;
    for (const String& s : strings)
        result.push_back(s.contents);
    return result;
}

std::u16string wideOf(const std::string& bytes)
{
    String s(bytes);
    const char16_t* units = s.getWDataWithEncoding(String::ENCODING_UTF8);
    // The conversion hands out a pointer into the string's own w_contents, so it lives no longer
    // than that String; the helper therefore returns a copy.
    EXPECT_EQ(units, s.w_contents.c_str());
    return s.w_contents;
}

} // namespace

TEST(String, ConstructsFromBytesKeepingNulsAndTreatingNullAsEmpty)
{
    EXPECT_EQ(String().contents, "");
    EXPECT_EQ(String("abc").contents, "abc");
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).contents, "");
    EXPECT_EQ(String("a\0b", 3).contents, std::string("a\0b", 3));
    // A length given with a null pointer must be ignored, or five bytes would be read through
    // null.
    EXPECT_EQ(String(static_cast<const char*>(nullptr), 5).contents, "");
    EXPECT_EQ(String(std::string("x\0y", 3)).size(), 3u);
}

TEST(String, WideTextBecomesUtf8OneUnitAtATime)
{
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    // The values sit at the limits where UTF-8 grows by a byte: U+007F takes one, U+0080 and
    // U+07FF two, U+0800 three. A surrogate is encoded on its own: 0xD83D splits into the bits
    // 1101, 100000 and 111101, giving ED A0 BD, so a pair takes six bytes.
    const std::vector<Case> cases = {
        {u"", ""},
        {u"A", "A"},
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},
        {std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xED\xA0\xBD\xED\xB8\x80"},
        {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(String(c.wide).contents, c.utf8);
        EXPECT_EQ(String(c.wide.c_str()).contents, c.utf8);
        EXPECT_TRUE(String(c.wide).w_contents.empty());
    }
    EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)).contents, "");
    EXPECT_EQ(String(char16_t(0x20AC)).contents, "\xE2\x82\xAC");
    EXPECT_EQ(String(char16_t('z')).contents, "z");
}

TEST(String, Utf8BecomesWideWithReplacementForBrokenSequences)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    // A four-byte sequence keeps the low 16 bits of its code point, so U+1F600 becomes U+F600. A
    // sequence cut short by a plain byte or by the end gives U+FFFD, but one cut short by a new
    // lead byte vanishes: E2 82 C3 A9 yields just U+00E9. The FF literal is split because the a
    // would otherwise be read as another hex digit.
    const std::vector<Case> cases = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\uF600"},
        {"\xE2\x82x", u"\uFFFDx"},
        {"\x80", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
        {"\xF8", u"\uFFFD"},
        {"\xFF"
         "a",
            u"\uFFFD"
            "a"},
        {"\xE2\x82\xC3\xA9", u"\u00E9"},
        {"\xC0\x80", std::u16string(1, char16_t(0))},
        {"\xC3\xA9\x80", u"\u00E9\uFFFD"},
        {"\xED\xA0\xBD", std::u16string(1, char16_t(0xD83D))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(wideOf(c.utf8), c.wide);
    }
}

TEST(String, WideCopyIsRebuiltOnlyOnRequestAndCarriedByCopies)
{
    String source("\xC3\xA9t\xC3\xA9");
    const char16_t* wide = source.getWDataWithEncoding(String::ENCODING_UTF8);
    EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
    EXPECT_EQ(source.w_contents, u"\u00E9t\u00E9");

    String copy(source);
    EXPECT_EQ(copy.w_contents, source.w_contents);

    String target("old");
    target.getWDataWithEncoding(String::ENCODING_UTF8);
    // Assigning a string without a wide copy, like appending below, changes the bytes and leaves
    // the wide text stale; code that reads w_contents must request the conversion again after a
    // change.
    target = String("new");
    EXPECT_EQ(target.contents, "new");
    EXPECT_EQ(target.w_contents, u"old");
    target += String("er");
    EXPECT_EQ(target.contents, "newer");
    EXPECT_EQ(target.w_contents, u"old");
    target.getWDataWithEncoding(String::ENCODING_UTF8);
    EXPECT_EQ(target.w_contents, u"newer");
}

TEST(String, AssignmentAndAppendReturnIndependentCopies)
{
    String a("a");
    String result = (a += String("b"));
    result += String("c");
    EXPECT_EQ(a.contents, "ab");
    EXPECT_EQ(result.contents, "abc");

    String b;
    String assigned = (b = a);
    assigned.append('!');
    EXPECT_EQ(b.contents, "ab");
    EXPECT_EQ(assigned.contents, "ab!");
}

TEST(String, EncodingOtherThanUtf8DoesNothing)
{
    String s("text");
    // Makes the wide copy first, so the check below can tell text left alone from text never
    // converted.
    s.getWDataWithEncoding(String::ENCODING_UTF8);
    EXPECT_EQ(s.getDataWithEncoding(1), nullptr);
    EXPECT_EQ(s.getWDataWithEncoding(1), nullptr);
    EXPECT_EQ(s.getDataSizeWithEncoding(1), 0u);
    s.setDataWithEncoding("other", 1);
    EXPECT_EQ(s.contents, "text");
    EXPECT_EQ(s.w_contents, u"text");

    EXPECT_STREQ(s.getDataWithEncoding(String::ENCODING_UTF8), "text");
    EXPECT_EQ(s.getDataSizeWithEncoding(String::ENCODING_UTF8), 4u);
    String other;
    other.setDataWithEncoding(s.c_str(), String::ENCODING_UTF8);
    EXPECT_EQ(other, s);
    other.setDataWithEncoding(nullptr, String::ENCODING_UTF8);
    EXPECT_EQ(other.contents, "");
}

TEST(String, CountsAndIndexesBytes)
{
    String s("caf\xC3\xA9s");
    EXPECT_EQ(s.size(), 6u);
    EXPECT_EQ(s.length(), 6u);
    EXPECT_EQ(s[3], '\xC3');
    EXPECT_EQ(&s.getSTLString(), &s.contents);
    EXPECT_STREQ(s.c_str(), "caf\xC3\xA9s");
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_FALSE(String("ab") == String("ab\0", 3));
    EXPECT_TRUE(String("ab") != String("ac"));
}

TEST(String, SubstrTakesAtMostCountBytesAndIsEmptyPastTheEnd)
{
    struct Case {
        std::size_t start, count;
        std::string expected;
    };
    const String s("hello");
    // Where std::string::substr would throw for a start beyond the size, such as 6 or npos here,
    // the answer is an empty string.
    const std::vector<Case> cases = {
        {0, 5, "hello"},
        {1, 3, "ell"},
        {3, 100, "lo"},
        {5, 1, ""},
        {0, 0, ""},
        {6, 1, ""},
        {String::npos, 2, ""},
        {2, String::npos, "llo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        EXPECT_EQ(s.substr(c.start, c.count).contents, c.expected);
    }
}

TEST(String, SearchesAnswerBytePositionsOrNpos)
{
    const String s("a.b.c");
    EXPECT_EQ(s.find(".", 0), 1u);
    EXPECT_EQ(s.find(".", 2), 3u);
    EXPECT_EQ(s.find("x", 0), String::npos);
    EXPECT_EQ(s.find("", 0), 0u);
    EXPECT_EQ(s.find("", 5), 5u);
    EXPECT_EQ(s.find("", 6), String::npos);
    EXPECT_EQ(s.rfind(".", String::npos), 3u);
    // The position bounds where a match may start: the dot at 3 lies past 2, so the one at 1
    // answers.
    EXPECT_EQ(s.rfind(".", 2), 1u);
    EXPECT_EQ(s.rfind(".", 0), String::npos);
    EXPECT_EQ(s.find_first_of("cb", 0), 2u);
    EXPECT_EQ(s.find_first_of("", 0), String::npos);
    EXPECT_EQ(s.find_last_of("ab", String::npos), 2u);
    EXPECT_EQ(s.find_last_of("ab", 1), 0u);
    EXPECT_EQ(s.find_last_of("", String::npos), String::npos);
    EXPECT_EQ(String().find_last_of("a", String::npos), String::npos);
}

TEST(String, ConcatenationLeavesOperandsAndTreatsNullAsEmpty)
{
    const String left("ab");
    EXPECT_EQ((left + String("cd")).contents, "abcd");
    EXPECT_EQ((left + "cd").contents, "abcd");
    EXPECT_EQ((left + static_cast<const char*>(nullptr)).contents, "ab");
    EXPECT_EQ(("xy" + left).contents, "xyab");
    EXPECT_EQ((static_cast<const char*>(nullptr) + left).contents, "ab");
    EXPECT_EQ(left.contents, "ab");
}

TEST(String, CaseChangesOnlyAsciiLetters)
{
    // The signs @ [ ` { are the direct neighbours of A to Z and a to z in ASCII, so a range check
    // off by one would alter them.
    const String mixed("Az_09\xC3\xA9\xC3\x89@[`{");
    EXPECT_EQ(mixed.toUpperCase().contents, "AZ_09\xC3\xA9\xC3\x89@[`{");
    EXPECT_EQ(mixed.toLowerCase().contents, "az_09\xC3\xA9\xC3\x89@[`{");
    EXPECT_EQ(mixed.contents, "Az_09\xC3\xA9\xC3\x89@[`{");
}

TEST(String, ReplaceNeverRescansInsertedText)
{
    struct Case {
        std::string text, what, with, expected;
    };
    // Matches are taken from the left: in aaa the first aa becomes b and the a left over stays,
    // giving ba. In aab the inserted b forms a new ab with the a before it, which is not replaced
    // again. An empty search text changes nothing.
    const std::vector<Case> cases = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaa", "aa", "b", "ba"},
        {"a.b.c", ".", "/", "a/b/c"},
        {"abc", "x", "y", "abc"},
        {"abc", "b", "", "ac"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"xab", "ab", "a", "xa"},
        {"aab", "ab", "b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.what + " / " + c.with);
        const String s(c.text);
        EXPECT_EQ(s.replace(c.what, c.with).contents, c.expected);
        EXPECT_EQ(s.contents, c.text);
    }
}

TEST(String, SplitKeepsEmptyPiecesAtEveryDelimiterByte)
{
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> pieces;
    };
    // The delimiters are a set of single bytes, so 1ab2 is cut at a and again at b. A text with n
    // delimiter bytes gives n + 1 pieces, which is why empty text gives one empty piece.
    const std::vector<Case> cases = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {"1a2b3", "ab", {"1", "2", "3"}},
        {"1ab2", "ab", {"1", "", "2"}},
        {"a,b", "", {"a,b"}},
        {"", "", {""}},
        {"abc", ",", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.delimiters);
        EXPECT_EQ(texts(String(c.text).split(c.delimiters)), c.pieces);
    }
}

TEST(String, FormatsNumbers)
{
    EXPECT_EQ(String::IntToString(-5).contents, "-5");
    EXPECT_EQ(String::IntToString(0).contents, "0");
    EXPECT_EQ(String::IntToString(2147483647).contents, "2147483647");
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    EXPECT_EQ(String::IntToString(-2147483647 - 1).contents, "-2147483648");

    struct Case {
        double value;
        std::string text;
    };
    // Rounding works on the stored binary value: 1.005 is held slightly below itself and gives
    // 1.00, while 0.125 is exact and its tie goes to the even digit, 0.12.
    const std::vector<Case> cases = {
        {3, "3.00"},
        {2, "2.00"},
        {-0.5, "-0.50"},
        {-0.001, "-0.00"},
        {1.005, "1.00"},
        {0.125, "0.12"},
        {123456.789, "123456.79"},
        {1e20, "100000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String::NumberToString(c.value).contents, c.text);

    const std::string huge = String::NumberToString(1e300).contents;
    EXPECT_EQ(huge.size(), 301u + 3u);
    EXPECT_EQ(huge.substr(0, 2), "10");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
}

TEST(String, IsNeverANumber)
{
    EXPECT_FALSE(String("12").isNumber());
    EXPECT_FALSE(String().isNumber());
}
