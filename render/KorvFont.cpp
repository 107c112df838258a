/*
 * Reads a font file into memory and opens a FreeType face on that copy. The constructor starts
 * FreeType, reads the file and then creates the face; loaded tells that the file was read, valid
 * that FreeType accepted it.
 */
#include "KorvFont.h"

#include "KorvByteReader.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"

namespace Korvid {

Font::Font(const String& path)
    : fontPath(path)
{
    // A null library makes createFace mark the font invalid without calling FreeType.
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
    if (!readFile(path)) {
        Logger::log("Invalid font file specified (%s)\n", path.c_str());
        return;
    }
    createFace();
    loaded = true;
}

Font::~Font()
{
    announceEnd();
    // The face reads from fileData, which goes after it with the members.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

bool Font::readFile(const String& path)
{
    std::string bytes;
    const bool read = ByteReader::readWholeFile(path, bytes);
    // A failed read leaves fileData empty, even if some bytes arrived.
    fileData.assign(bytes.begin(), read ? bytes.end() : bytes.begin());
    return read;
}

void Font::createFace()
{
    valid =
        library && FT_New_Memory_Face(library, fileData.data(), static_cast<FT_Long>(fileData.size()), 0, &face) == 0;
    if (!valid) {
        face = nullptr;
        Logger::log("Error loading font %s\n", fontPath.c_str());
        return;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
}

} // namespace Korvid
