/*
 * Loads fonts from disk, from a mounted archive and from damaged bytes, and checks what a face, a
 * label and the font manager make of them. A font reports two things apart: whether its bytes were
 * read, and whether they gave a usable face. The tests of loading write their files into the
 * fixture's folder and compare or swallow what goes to stderr. The tests of the manager register
 * real fonts under several names, then look them up by name, index and path and remove them again,
 * with attention to who owns the font afterwards.
 */
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvLabel.h"

#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;

namespace {

// The tests read the installed DejaVu fonts, so a system without them at these paths fails them.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// bytes has to check for that.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Fonts : public ::testing::Test {
protected:
    KorvTest::TempDir folder;
};

} // namespace

TEST_F(Fonts, AFontFileGivesAValidFaceWithItsPath)
{
    Font font(kDejaVu);
    EXPECT_TRUE(font.isLoaded());
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.getFontPath(), String(kDejaVu));
    EXPECT_EQ(font.getFontName(), String());
    EXPECT_EQ(font.getFace()->charmap->encoding, FT_ENCODING_UNICODE);
    EXPECT_NE(FT_Get_Char_Index(font.getFace(), 'A'), 0u);
    font.setFontName("sans");
    EXPECT_EQ(font.getFontName(), String("sans"));
}

// A missing file is not loaded at all, while an empty file and one of plain words count as loaded,
// since their bytes were read, and fail only as faces. The two failures log different messages.
TEST_F(Fonts, UnreadableAndUnparsableFilesAreToldApart)
{
    folder.write("empty.ttf", "");
    folder.write("words.ttf", "these bytes are no font");
    struct Case {
        std::string path;
        bool loaded;
        std::string log;
    };
    const std::vector<Case> cases = {
        {folder.file("missing.ttf"), false, "Invalid font file specified (" + folder.file("missing.ttf") + ")\n"},
        {folder.file("empty.ttf"), true, "Error loading font " + folder.file("empty.ttf") + "\n"},
        {folder.file("words.ttf"), true, "Error loading font " + folder.file("words.ttf") + "\n"},
    };
    for (const Case& c : cases) {
        // Capture starts before the font is built because the constructor itself writes the
        // message.
        testing::internal::CaptureStderr();
        Font font(c.path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(font.isLoaded(), c.loaded) << c.path;
        EXPECT_FALSE(font.isValid()) << c.path;
    }
}

TEST_F(Fonts, FontsComeFromTheArchiveSearchPath)
{
    // The font is then asked for by its path inside the archive, not by a path on the disk.
    KorvTest::writeStoredZip(folder.file("fonts.zip"), {{"fonts/sans.ttf", readFile(kDejaVu)}});
    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(folder.file("fonts.zip")));
    Font font("fonts/sans.ttf");
    EXPECT_TRUE(font.isValid());
}

TEST_F(Fonts, DamagedFontFilesLoadAndDrawWithoutCrashing)
{
    const std::string valid = readFile(kDejaVu);
    ASSERT_FALSE(valid.empty());
    std::vector<std::string> damaged;
    // The cuts run from no bytes at all to the whole file less its last byte.
    for (size_t length :
        {size_t{0}, size_t{11}, size_t{12}, size_t{100}, size_t{1000}, valid.size() / 3, valid.size() - 1})
        damaged.push_back(valid.substr(0, length));
    // Mutations in the tables at the front of the file, where the face's directory lies.
    KorvTest::forEachCorruption(valid.substr(0, 64), 60, [&](const std::string& front) {
        // A corruption that changes the length is left out: with the front still 64 bytes long,
        // all the later tables keep the offsets that the directory gives.
        if (front.size() == 64)
            damaged.push_back(front + valid.substr(64));
    });
    testing::internal::CaptureStderr();
    for (const std::string& bytes : damaged) {
        folder.write("damaged.ttf", bytes);
        Font font(folder.file("damaged.ttf"));
        EXPECT_TRUE(font.isLoaded());
        for (LabelAntialiasMode mode : {0, 1}) {
            Label label(&font, "Hello, AV\t!", 16, mode, true);
            // Some damaged files still give a face. The label must have a width exactly when the
            // face is valid, so an unusable font measures as nothing.
            EXPECT_EQ(label.getWidth() > 0, font.isValid());
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(Fonts, ManagerRegistersByNameAndFallsBackToTheFirstFont)
{
    FontManager manager;
    // With no fonts there is no first one to fall back to, hence null.
    EXPECT_EQ(manager.getFontByName("sans"), nullptr);

    testing::internal::CaptureStderr();
    // A font that cannot be read is not entered, so it can never become the fallback.
    manager.registerFont("missing", folder.file("missing.ttf"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager.getNumFonts(), 0u);

    manager.registerFont("sans", kDejaVu);
    manager.registerFont("bold", kDejaVuBold);
    // A name used twice adds a third entry and replaces nothing; the lookup below still finds the
    // earlier one.
    manager.registerFont("sans", kDejaVuBold);
    ASSERT_EQ(manager.getNumFonts(), 3u);

    Font* sans = manager.getFontByName("sans");
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->getFontPath(), String(kDejaVu));
    EXPECT_EQ(sans->getFontName(), String("sans"));
    EXPECT_EQ(manager.getFontByName("bold")->getFontPath(), String(kDejaVuBold));
    EXPECT_EQ(manager.getFontByName("Sans"), sans); // names match exactly, else the first font
    EXPECT_EQ(manager.getFontByName("nobody"), sans);

    EXPECT_EQ(manager.getFontEntryByIndex(3), nullptr);
    EXPECT_EQ(manager.getFontEntryByIndex(1)->fontName, String("bold"));
    // Entries 1 and 2 both have the bold path, and the first of them is returned.
    EXPECT_EQ(manager.getFontEntryByFontPath(kDejaVuBold), manager.getFontEntryByIndex(1));
    EXPECT_EQ(manager.getFontEntryByFontPath("elsewhere.ttf"), nullptr);
}

TEST_F(Fonts, ManagerRemovesOnlyItsOwnEntries)
{
    FontManager manager;
    manager.registerFont("a", kDejaVu);
    manager.registerFont("b", kDejaVuBold);
    manager.registerFont("c", kDejaVu);

    // The copy has the same name and font as entry 0 but another address. Entries are matched by
    // address, so neither the copy nor null removes anything, even with deletion asked for.
    FontEntry copy = *manager.getFontEntryByIndex(0);
    manager.removeFontEntry(&copy, true);
    manager.removeFontEntry(nullptr, true);
    ASSERT_EQ(manager.getNumFonts(), 3u);

    // Removing the middle entry closes the gap: "c" moves from index 2 to 1, so an index held
    // across a removal may mean another font.
    manager.removeFontEntry(manager.getFontEntryByIndex(1), true);
    ASSERT_EQ(manager.getNumFonts(), 2u);
    EXPECT_EQ(manager.getFontEntryByIndex(0)->fontName, String("a"));
    EXPECT_EQ(manager.getFontEntryByIndex(1)->fontName, String("c"));

    // Without deleting, the font becomes the caller's.
    std::unique_ptr<Font> kept(manager.getFontEntryByIndex(0)->font);
    // The pointer was taken out beforehand, while the entry still existed. Passing true here would
    // delete the font that `kept` also deletes.
    manager.removeFontEntry(manager.getFontEntryByIndex(0), false);
    EXPECT_TRUE(kept->isValid());
    EXPECT_EQ(manager.getFontByName("a")->getFontPath(), String(kDejaVu)); // now "c", the first left
    EXPECT_EQ(manager.getFontEntryByIndex(0)->fontName, String("c"));
}
