/*
 * Loads XML through OSBasics from a mounted archive, from native files and from a null handle, and
 * saves it back to disk. Each test that needs files writes them into its own temporary directory
 * first, then checks both the returned bool and what the document holds afterwards: its tree on
 * success, its error text on failure.
 */
#include "OSBasics.h"

#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;

namespace {

// Turns a document into text by sending the printer through its tree as a visitor, so two
// documents can be compared as strings. The returned string is a copy, because the printer's
// buffer ends with this function.
std::string printed(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

TEST(XmlDocument, LoadsFromAnArchiveAnnouncingThePath)
{
    KorvTest::TempDir native;
    KorvTest::writeStoredZip(native.file("x.zip"), {{"doc.xml", "<a b=\"1\"><c>t</c></a>"}});
    // Declared after the directory, so it is destroyed before the directory that holds the mounted
    // zip.
    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(native.file("x.zip")));

    XmlDocument document;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(OSBasics::loadXMLDocument(document, "doc.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading xml from doc.xml\n");
    // The document is named by the path that was asked for, not by the archive it was found in.
    EXPECT_STREQ(document.Value(), "doc.xml");
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Attribute("b"), "1");
}

TEST(XmlDocument, CarriageReturnLineEndsParseLikeLineFeeds)
{
    KorvTest::TempDir native;
    native.write("lf.xml", "<a>\n<b>x\ny</b>\n</a>\n");
    native.write("crlf.xml", "<a>\r\n<b>x\r\ny</b>\r\n</a>\r\n");
    native.write("cr.xml", "<a>\r<b>x\ry</b>\r</a>\r");
    // The line feed version is the reference; the other two hold the same markup and must print
    // identically.
    XmlDocument expected;
    ASSERT_TRUE(OSBasics::loadXMLDocument(expected, native.file("lf.xml")));
    for (const char* name : {"crlf.xml", "cr.xml"}) {
        XmlDocument document;
        ASSERT_TRUE(OSBasics::loadXMLDocument(document, native.file(name))) << name;
        EXPECT_EQ(printed(document), printed(expected)) << name;
    }
}

TEST(XmlDocument, FailuresSetTheParserErrors)
{
    KorvTest::TempDir native;
    native.write("empty.xml", "");
    native.write("broken.xml", "<a><b></a>");
    struct Case {
        std::string path;
        const char* error;
    };
    // The third row passes a directory, which must fail like a missing file. A null error means
    // only that the load fails with some error set, leaving the parser's wording open.
    const Case cases[] = {
        {native.file("empty.xml"), "Error document empty."},
        {native.file("missing.xml"), "Failed to open file"},
        {native.path(), "Failed to open file"},
        {native.file("broken.xml"), nullptr},
    };
    for (const Case& c : cases) {
        XmlDocument document;
        EXPECT_FALSE(OSBasics::loadXMLDocument(document, c.path)) << c.path;
        EXPECT_TRUE(document.Error());
        if (c.error) {
            EXPECT_STREQ(document.ErrorDesc(), c.error) << c.path;
        }
    }
    XmlDocument document;
    // The cast selects the overload that takes an OSFILE pointer rather than a path.
    EXPECT_FALSE(OSBasics::loadXMLDocument(document, static_cast<OSFILE*>(nullptr)));
    EXPECT_STREQ(document.ErrorDesc(), "Failed to open file");
}

TEST(XmlDocument, SavesThePrintedFormAndReportsFailure)
{
    KorvTest::TempDir native;
    TiXmlDocument document;
    // The document owns the nodes linked to it and deletes them, so nothing here frees them. Link
    // order is output order: the declaration has to come first.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("root");
    root->SetAttribute("k", "v&w");
    document.LinkEndChild(root);

    EXPECT_TRUE(OSBasics::saveXMLDocument(document, native.file("out.xml")));
    EXPECT_EQ(KorvTest::readFile(native.file("out.xml")), "<?xml version=\"1.0\" ?>\n<root k=\"v&amp;w\" />\n");
    // Saving does not create missing folders, and the next line's target is a directory; both must
    // come back as false.
    EXPECT_FALSE(OSBasics::saveXMLDocument(document, native.file("no/such/folder/out.xml")));
    EXPECT_FALSE(OSBasics::saveXMLDocument(document, native.path()));
}

} // namespace
