#include "KorvConfig.h"
#include "KorvObject.h"

#include "KorvTestObjects.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::Tree;

namespace {

// Text that ends in the first byte of a multi-byte sequence, followed past its end (after
// a zero byte) by what would complete the document: a parser that steps over the end
// reads it and succeeds. Files are read as UTF-8 after a byte-order mark or declaration.
struct CutText {
    const char* name;
    std::string text;
    std::string pastTheEnd;
};

void PrintTo(const CutText& cut, std::ostream* out)
{
    *out << cut.name;
}

const std::string ZERO(1, '\0');
const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";
const std::string UTF8_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::vector<CutText> cutTexts()
{
    return {
        {"TwoByteLeadInAttribute", "<a b=\"\xDB", "\"/>"},
        {"ThreeByteLeadInAttribute", "<a b=\"\xE2", "x\"/>"},
        {"FourByteLeadInAttribute", "<a b=\"\xF0", "xy\"/>"},
        {"AfterByteOrderMark", BYTE_ORDER_MARK + "<a b=\"\xF0", "xyz\"/>"},
        {"AfterUtf8Declaration", UTF8_DECLARATION + "<a b=\"\xDB", "\"/>"},
        {"AfterPlainDeclaration", "<?xml version=\"1.0\"?><a b=\"\xDB", "\"/>"},
    };
}

// Calls `load` with the standard streams captured, so its log lines stay out of the report.
template <typename Load>
bool quietly(Load load)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool loaded = load();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return loaded;
}

class XmlTextEnd : public testing::TestWithParam<CutText> {
protected:
    KorvTest::TempDir dir;
};

TEST_P(XmlTextEnd, ObjectLoadersReadNothingPastTheEnd)
{
    const CutText& cut = GetParam();
    Tree alone;
    EXPECT_FALSE(quietly([&] { return alone.loadFromXMLString(cut.text); }));
    EXPECT_EQ(alone.root.type, ENTRY_UNSET);

    const std::string withMore = cut.text + ZERO + cut.pastTheEnd;
    Tree fromString;
    EXPECT_FALSE(quietly([&] { return fromString.loadFromXMLString(String(withMore.data(), withMore.size())); }));
    EXPECT_EQ(fromString.root.type, ENTRY_UNSET);
    dir.write("cut.xml", withMore);
    Tree fromFile;
    EXPECT_FALSE(quietly([&] { return fromFile.loadFromXML(dir.file("cut.xml")); }));
    EXPECT_EQ(fromFile.root.type, ENTRY_UNSET);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlTextEnd, testing::ValuesIn(cutTexts()),
    [](const testing::TestParamInfo<CutText>& info) { return std::string(info.param.name); });

TEST(XmlTextEndOfConfig, ConfigReadsNothingPastTheEnd)
{
    KorvTest::TempDir dir;
    for (const std::string& start : {BYTE_ORDER_MARK, UTF8_DECLARATION}) {
        dir.write("cut.xml", start + "<c><k>v</k><a b=\"\xDB" + ZERO + "\"/></c>");
        Config config;
        EXPECT_FALSE(quietly([&] { return config.loadConfig("n", dir.file("cut.xml")); }));
        EXPECT_EQ(config.getStringValue("n", "k"), "");
    }
}

} // namespace
