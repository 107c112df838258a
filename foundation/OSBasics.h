#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvXmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <tinyxml.h>

struct PHYSFS_File;

namespace Korvid {

// Which side of the file layer an open file lives on.
enum OSFileKind : int32_t {
    OS_FILE_NATIVE = 0,
    OS_FILE_ARCHIVE = 1,
};

// One open file, native or from the archive search path. Made only by
// OSBasics::open and freed only by OSBasics::close, but for the one a ReplacingFile holds.
class OSFILE : public ObjectLife {
public:
    // Writes the whole file to the standard output stream, one byte per read, then
    // returns to the position it had.
    void debugDump();

    int32_t fileType = OS_FILE_NATIVE;
    FILE* file = nullptr;
    PHYSFS_File* archiveFile = nullptr;
};

enum OSFileEntryType : int32_t {
    OS_ENTRY_FILE = 0,
    OS_ENTRY_FOLDER = 1,
};

// One item of a folder listing.
class OSFileEntry {
public:
    OSFileEntry() = default;
    OSFileEntry(const String& basePath, const String& name, int32_t type);
    // Splits the path at its last "/"; a path without "/" gives an empty entry.
    OSFileEntry(const String& fullPath, int32_t type);

    void init(const String& basePath, const String& name, int32_t type);

    String name;
    String extension;
    String nameWithoutExtension;
    String basePath;
    String fullPath;
    int32_t type = OS_ENTRY_FILE;
};

// The file layer. A path that the archive search path knows as a file is read from
// there; every other path, and every open for writing or appending, goes to the
// native file system.
class OSBasics {
public:
    OSBasics() = delete;

    // Null for a path holding a zero byte, and when reading for anything but a file (see
    // ReadableFile), either with a line in the game's log.
    static OSFILE* open(const String& path, const String& mode);
    // Frees the handle; answers the kind's own close result (native 0, archive
    // nonzero on success).
    static int close(OSFILE* file);
    // Closes and tells whether everything written reached the file.
    static bool closeChecked(OSFILE* file);

    // Whole items read or written; 0 on failure.
    static size_t read(void* destination, size_t size, size_t count, OSFILE* file);
    static size_t write(const void* source, size_t size, size_t count, OSFILE* file);
    // Native: 0 on success (fseek); archive: nonzero on success.
    static int seek(OSFILE* file, int32_t offset, int origin);
    static int32_t tell(OSFILE* file);
    // The length from the end position, leaving the file at its start; negative when
    // it cannot be told.
    static int32_t fileLength(OSFILE* file);

    // Empty for a path holding a zero byte, with a line in the game's log.
    static std::vector<OSFileEntry> parseFolder(const String& path, bool showHidden);
    static std::vector<OSFileEntry> parsePhysFSFolder(const String& path, bool showHidden);

    static bool isFolder(const String& path);
    static void createFolder(const String& path);
    static void removeItem(const String& path);

    // XML documents read and written through this layer, so they may live in archives.
    // Loading prints "Reading xml from <path>"; failures set the document's error.
    static bool loadXMLDocument(
        XmlDocument& document, const String& path, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    static bool loadXMLDocument(XmlDocument& document, OSFILE* file, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // The deepest element nesting a parse accepts, far beyond any real document.
    static constexpr int MAX_XML_DEPTH = 1000;

    // Every XML parse goes through here. A text the parser must not be given (UTF-16, a
    // DOCTYPE with declarations, elements nested deeper than MAX_XML_DEPTH as the parser
    // reads them, a parse far costlier than the text's size) is refused before it is
    // parsed, in time linear in its size, with the reason in the document's
    // `refusal` and nothing logged. The text ends at its first zero byte; the parser may
    // step a whole multi-byte sequence past that end, so it gets zero bytes after it. No
    // nesting exhausts the stack.
    static bool parseXMLText(
        XmlDocument& document, const std::string& text, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
    // Puts the document's printed form in place of the file (see ReplacingFile); false, with
    // errno set and the file as it was, when it is not all in place.
    static bool saveXMLDocument(const TiXmlDocument& document, const String& path);
    // Why a document did not load, for a message: the refusal, "cannot be read", "no XML
    // element" (also for a text that is empty or no XML at all) or the parser's description,
    // after its line when it has one ("line 3: Error reading end tag.").
    static std::string xmlErrorText(const XmlDocument& document);
};

// Copy text between bytes and 16-bit units up to the terminator, without writing one.
void wtoc(char* bytes, const char16_t* units);
void ctow(char16_t* units, const char* bytes);

} // namespace Korvid
