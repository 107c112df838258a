#include "KorvFont.h"

#include "KorvLogger.h"
#include "OSBasics.h"

namespace Korvid {

Font::Font(const String& path)
    : fontPath(path)
{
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
    // The face reads from fileData, which goes after it with the members.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

bool Font::readFile(const String& path)
{
    OSFILE* file = OSBasics::open(path, "rb");
    if (!file)
        return false;
    const int32_t length = OSBasics::fileLength(file);
    bool read = length >= 0;
    if (read) {
        fileData.assign(static_cast<size_t>(length), 0);
        read = OSBasics::read(fileData.data(), 1, fileData.size(), file) == fileData.size();
    }
    OSBasics::close(file);
    if (!read)
        fileData.clear();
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
