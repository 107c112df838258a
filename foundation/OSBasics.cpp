/*
 * Gives native files and PhysicsFS archive files one handle type and builds folder listings and
 * XML loading and saving on top. Opening picks the side from the mode and the path and records it
 * in the handle; the later calls branch on that kind until close frees it. XML text passes from
 * loading, which reads it whole and evens out line ends, to parseXMLText, which checks it before
 * the parser sees a padded copy. Texts with many tags are parsed on a thread with a larger stack
 * while the caller waits. Errors and refusals travel back in the document.
 */
#include "OSBasics.h"

#include "KorvArchivedPath.h"
#include "KorvFileName.h"
#include "KorvReadableFile.h"
#include "KorvReplacingFile.h"
#include "KorvXmlTextCheck.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include <physfs.h>

namespace Korvid {

namespace {

// Longest path that a listing looks for on the archive search path.
constexpr size_t ARCHIVE_LISTING_PATH_LIMIT = 128;

bool archiveKnowsFolder(const String& path)
{
    return ArchivedPath::kindOf(path.getSTLString()) == ArchivedPath::Kind::FOLDER;
}

bool archiveKnowsFile(const String& path)
{
    // The library is asked only once it is initialised. Whatever exists there and is not a folder
    // counts as a file.
    return PHYSFS_isInit() && PHYSFS_exists(path.c_str()) && !archiveKnowsFolder(path);
}

bool opensForWriting(const String& mode)
{
    return mode.find("w") != String::npos || mode.find("a") != String::npos;
}

OSFILE* openNative(const String& path, const String& mode)
{
    // A mode that writes opens what the path names, as a save would; a reading one only a file.
    const bool writes = opensForWriting(mode) || mode.find("+") != String::npos;
    FILE* stream =
        writes ? std::fopen(path.c_str(), mode.c_str()) : ReadableFile::openNative(path.getSTLString(), mode.c_str());
    if (!stream)
        return nullptr;
    OSFILE* handle = new OSFILE;
    handle->fileType = OS_FILE_NATIVE;
    handle->file = stream;
    return handle;
}

OSFILE* openArchive(const String& path)
{
    PHYSFS_File* archiveFile = ReadableFile::openArchived(path.getSTLString());
    if (!archiveFile) {
        std::printf("Error opening file from archive (%s)\n", path.c_str());
        return nullptr;
    }
    OSFILE* handle = new OSFILE;
    handle->fileType = OS_FILE_ARCHIVE;
    handle->archiveFile = archiveFile;
    return handle;
}

// Whole items in a byte count that the archive library reported (negative on failure).
size_t wholeItems(PHYSFS_sint64 bytes, size_t size)
{
    // The division drops a partial item: 10 bytes in items of 4 count as 2, although the file
    // position has moved past all 10.
    return bytes > 0 ? static_cast<size_t>(bytes) / size : 0;
}

bool byteCountFits(size_t size, size_t count)
{
    // Dividing the limit avoids the overflow that size * count could have, and the zero test
    // before it keeps the division valid.
    return size != 0 && count != 0 && count <= std::numeric_limits<size_t>::max() / size;
}

// PhysicsFS seeks only to absolute positions, so the other origins are turned into one first:
// offset -10 from the end of a 100-byte file becomes 90. A negative base means the library could
// not tell the position or length; that, a target before the start and an unknown origin all
// answer 0, the archive side's failure value.
int seekArchive(PHYSFS_File* file, int32_t offset, int origin)
{
    PHYSFS_sint64 base = 0;
    if (origin == SEEK_CUR)
        base = PHYSFS_tell(file);
    else if (origin == SEEK_END)
        base = PHYSFS_fileLength(file);
    else if (origin != SEEK_SET)
        return 0;
    PHYSFS_sint64 target = base + static_cast<PHYSFS_sint64>(offset);
    if (base < 0 || target < 0)
        return 0;
    return PHYSFS_seek(file, static_cast<PHYSFS_uint64>(target));
}

bool listsEntry(const char* name, bool showHidden)
{
    // With hidden entries shown, "." is listed but ".." still is not, so a caller that walks into
    // subfolders meets the folder itself again as ".".
    if (name[0] == '.' && !showHidden)
        return false;
    return String(name) != "..";
}

int32_t nativeEntryType(const String& folder, const dirent& item)
{
    if (item.d_type == DT_DIR)
        return OS_ENTRY_FOLDER;
    // Some file systems report no type, and a link's own type does not tell what it points to, so
    // both go on to stat, which follows links. A link whose target is gone fails there and is
    // listed as a file.
    if (item.d_type != DT_UNKNOWN && item.d_type != DT_LNK)
        return OS_ENTRY_FILE;
    struct stat status;
    String itemPath = folder + "/" + item.d_name;
    bool folderItem = stat(itemPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return folderItem ? OS_ENTRY_FOLDER : OS_ENTRY_FILE;
}

std::vector<OSFileEntry> parseNativeFolder(const String& path, bool showHidden)
{
    std::vector<OSFileEntry> entries;
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return entries;
    while (const dirent* item = readdir(folder)) {
        if (listsEntry(item->d_name, showHidden))
            entries.emplace_back(path, String(item->d_name), nativeEntryType(path, *item));
    }
    closedir(folder);
    return entries;
}

// Line ends as the parser expects them: CR LF and lone CR both become LF.
std::string withLineFeeds(const std::string& text)
{
    std::string normalised;
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR before an LF is dropped and the LF copied on the next step; any other CR becomes an
        // LF itself. So "a\r\n\rb" turns into "a\n\nb".
        if (text[i] != '\r')
            normalised.push_back(text[i]);
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            normalised.push_back('\n');
    }
    return normalised;
}

void setDocumentError(TiXmlDocument& document, int error)
{
    // TinyXML keeps the first error it was given and ignores later ones, so the old one must be
    // cleared for this one to register.
    document.ClearError();
    document.SetError(error, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
}

// The document's printed form, as the XML library writes it to a file.
bool printDocument(const TiXmlDocument& document, std::string& printed)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return false;
    bool printedWhole = document.SaveFile(memory);
    // The buffer and size are final only once the stream is closed. The close stands first in the
    // condition so that it runs even when printing failed; the buffer is the caller's to free
    // either way.
    printedWhole = std::fclose(memory) == 0 && printedWhole;
    if (printedWhole)
        printed.assign(buffer, size);
    std::free(buffer);
    return printedWhole;
}

// The parser parses a document recursively, one call per element level. Texts with few
// tags use the caller's stack; others get a thread whose stack holds a level for every
// '<' of the text, each level taking well under the bytes allowed here.
constexpr size_t TAGS_ON_CALLER_STACK = 8192;
constexpr size_t PARSER_STACK_BYTES = 1 << 20;
constexpr size_t PARSER_STACK_BYTES_PER_TAG = 512;

struct ParseJob {
    XmlDocument* document;
    const char* text;
    TiXmlEncoding encoding;
};

// Empties the document and gives it the reason it was refused.
void refuse(XmlDocument& document, XmlTextRefusal refusal)
{
    // The error makes Error() true for callers that test only that, while the refusal holds the
    // words that xmlErrorText prefers.
    document.clear();
    setDocumentError(document, TiXmlBase::TIXML_ERROR);
    document.refusal = XmlTextCheck::describe(refusal, OSBasics::MAX_XML_DEPTH);
}

// Parses on the calling thread. The check before parsing reads the text as the parser
// does; should the two ever differ, a document built too deep all the same, whole or cut
// short by an error, is refused and freed here.
void* parseWithinDepth(void* argument)
{
    // The signature is the one pthread_create wants, so the same function serves both the calling
    // thread and a new one.
    ParseJob& job = *static_cast<ParseJob*>(argument);
    job.document->Parse(job.text, nullptr, job.encoding);
    if (job.document->elementLevels() > OSBasics::MAX_XML_DEPTH)
        refuse(*job.document, XmlTextRefusal::tooDeep);
    return nullptr;
}

// Runs the work on a thread of its own with a stack of the given size; false when no
// such thread could be made.
bool runOnStack(void* (*work)(void*), void* argument, size_t stackBytes)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    bool made = pthread_attr_setstacksize(&attributes, stackBytes) == 0
        && pthread_create(&thread, &attributes, work, argument) == 0;
    // The attributes are needed only for creating the thread; destroying them does not touch one
    // already running.
    pthread_attr_destroy(&attributes);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

} // namespace

void OSFILE::debugDump()
{
    int32_t position = OSBasics::tell(this);
    OSBasics::seek(this, 0, SEEK_SET);
    char byte;
    while (OSBasics::read(&byte, 1, 1, this) == 1)
        std::putchar(byte);
    OSBasics::seek(this, position, SEEK_SET);
}

OSFileEntry::OSFileEntry(const String& basePath, const String& name, int32_t type)
{
    init(basePath, name, type);
}

OSFileEntry::OSFileEntry(const String& fullPath, int32_t type)
{
    std::vector<String> pieces = fullPath.split("/");
    if (pieces.size() < 2)
        return;
    String folder = pieces[0];
    // Joins all pieces but the last again: "data/maps/a.xml" gives the folder "data/maps" and the
    // name "a.xml".
    for (size_t i = 1; i + 1 < pieces.size(); ++i)
        folder += String("/") + pieces[i];
    init(folder, pieces.back(), type);
}

void OSFileEntry::init(const String& basePath, const String& name, int32_t type)
{
    this->basePath = basePath;
    // The root already ends in a slash, so adding another would give "//name".
    fullPath = basePath == "/" ? "/" + name : basePath + "/" + name;
    this->name = name;
    this->type = type;
    // Only the last dot counts: "a.tar.gz" has the extension "gz" and the bare name "a.tar", while
    // ".profile" has the extension "profile" and an empty bare name.
    size_t dot = name.rfind(".");
    if (dot == String::npos) {
        extension = "";
        nameWithoutExtension = name;
    } else {
        extension = name.substr(dot + 1);
        nameWithoutExtension = name.substr(0, dot);
    }
}

OSFILE* OSBasics::open(const String& path, const String& mode)
{
    if (!FileName::namesAFile(path.getSTLString(), opensForWriting(mode) ? "write" : "read"))
        return nullptr;
    // An archived file wins over a native one of the same path when reading. Modes with "w" or "a"
    // skip the lookup.
    if (!opensForWriting(mode) && archiveKnowsFile(path))
        return openArchive(path);
    return openNative(path, mode);
}

int OSBasics::close(OSFILE* file)
{
    int result = 0;
    if (file->fileType == OS_FILE_NATIVE)
        result = std::fclose(file->file);
    else if (file->fileType == OS_FILE_ARCHIVE)
        result = PHYSFS_close(file->archiveFile);
    // The handle is freed whatever the close answered, so it must not be used again even after a
    // failure.
    delete file;
    return result;
}

// Evens out the two sides' opposite success values. The native error flag is read first, since the
// stream is gone after closing, and the close counts too, because buffered bytes may reach the
// file only then.
bool OSBasics::closeChecked(OSFILE* file)
{
    if (file->fileType == OS_FILE_NATIVE) {
        bool writeFailed = std::ferror(file->file) != 0;
        return close(file) == 0 && !writeFailed;
    }
    if (file->fileType == OS_FILE_ARCHIVE)
        return close(file) != 0;
    close(file);
    return false;
}

size_t OSBasics::read(void* destination, size_t size, size_t count, OSFILE* file)
{
    if (!byteCountFits(size, count))
        return 0;
    if (file->fileType == OS_FILE_NATIVE)
        return std::fread(destination, size, count, file->file);
    // The archive library counts bytes where fread counts items, hence the product, which
    // byteCountFits has shown not to overflow, and the conversion back.
    if (file->fileType == OS_FILE_ARCHIVE)
        return wholeItems(PHYSFS_readBytes(file->archiveFile, destination, size * count), size);
    return 0;
}

size_t OSBasics::write(const void* source, size_t size, size_t count, OSFILE* file)
{
    if (!byteCountFits(size, count))
        return 0;
    if (file->fileType == OS_FILE_NATIVE)
        return std::fwrite(source, size, count, file->file);
    if (file->fileType == OS_FILE_ARCHIVE)
        return wholeItems(PHYSFS_writeBytes(file->archiveFile, source, size * count), size);
    return 0;
}

int OSBasics::seek(OSFILE* file, int32_t offset, int origin)
{
    if (file->fileType == OS_FILE_NATIVE)
        return std::fseek(file->file, offset, origin);
    if (file->fileType == OS_FILE_ARCHIVE)
        return seekArchive(file->archiveFile, offset, origin);
    return 0;
}

int32_t OSBasics::tell(OSFILE* file)
{
    if (file->fileType == OS_FILE_NATIVE)
        return static_cast<int32_t>(std::ftell(file->file));
    if (file->fileType == OS_FILE_ARCHIVE)
        return static_cast<int32_t>(PHYSFS_tell(file->archiveFile));
    return 0;
}

// Moves the file position, so a caller in the middle of a file has to save its place with tell
// beforehand.
int32_t OSBasics::fileLength(OSFILE* file)
{
    seek(file, 0, SEEK_END);
    int32_t length = tell(file);
    seek(file, 0, SEEK_SET);
    return length;
}

std::vector<OSFileEntry> OSBasics::parseFolder(const String& path, bool showHidden)
{
    if (!FileName::namesAFile(path.getSTLString(), "read"))
        return {};
    // The root folder and paths of 128 characters or more are listed natively without asking the
    // archives. The initialisation test has to come before the lookup.
    bool fromArchive = path != "/" && path.size() < ARCHIVE_LISTING_PATH_LIMIT && PHYSFS_isInit()
        && PHYSFS_exists(path.c_str()) && archiveKnowsFolder(path);
    return fromArchive ? parsePhysFSFolder(path, showHidden) : parseNativeFolder(path, showHidden);
}

std::vector<OSFileEntry> OSBasics::parsePhysFSFolder(const String& path, bool showHidden)
{
    std::vector<OSFileEntry> entries;
    for (const std::string& name : ArchivedPath::namesIn(path.getSTLString())) {
        if (!listsEntry(name.c_str(), showHidden))
            continue;
        // The archive listing yields bare names, so each entry's kind takes a lookup of its own by
        // full path.
        bool folder = archiveKnowsFolder(path + "/" + name);
        entries.emplace_back(path, String(name), folder ? OS_ENTRY_FOLDER : OS_ENTRY_FILE);
    }
    return entries;
}

bool OSBasics::isFolder(const String&)
{
    return false;
}

void OSBasics::createFolder(const String&) {}

void OSBasics::removeItem(const String&) {}

bool OSBasics::loadXMLDocument(XmlDocument& document, const String& path, TiXmlEncoding encoding)
{
    std::printf("Reading xml from %s\n", path.c_str());
    document.SetValue(path.c_str());
    // A null handle is passed on as it is, and the other overload turns it into the opening error.
    // That overload leaves the file open, so closing falls to this one.
    OSFILE* file = open(path, "rb");
    const bool loaded = loadXMLDocument(document, file, encoding);
    if (file)
        close(file);
    return loaded;
}

bool OSBasics::loadXMLDocument(XmlDocument& document, OSFILE* file, TiXmlEncoding encoding)
{
    // A refusal left from an earlier load would otherwise hide this load's error, as xmlErrorText
    // looks at it first.
    document.refusal.clear();
    if (!file) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
        return false;
    }
    document.clear();
    int32_t length = fileLength(file);
    // Covers both an empty file and a length that could not be told, which is negative; the cast
    // to size_t below needs a positive value.
    if (length <= 0) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
        return false;
    }
    std::string text(static_cast<size_t>(length), '\0');
    // Asking for one item of the full length makes a short read count as 0, so a partly read text
    // is never parsed.
    if (read(text.data(), text.size(), 1, file) != 1) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
        return false;
    }
    return parseXMLText(document, withLineFeeds(text), encoding);
}

bool OSBasics::parseXMLText(XmlDocument& document, const std::string& text, TiXmlEncoding encoding)
{
    document.refusal.clear();
    const XmlTextCheck check(text, MAX_XML_DEPTH, encoding);
    if (check.refusal() != XmlTextRefusal::none) {
        refuse(document, check.refusal());
        return false;
    }
    // The text ends at its first zero byte, as the parser reads it. A lead byte just
    // before that end steps the parser up to three bytes past it: those must be zero too.
    constexpr size_t PADDING = 4;
    // Without a zero byte find answers npos, and min turns that into the full size. For the five
    // bytes "ab", zero, "cd" the end is 2, and the padded copy holds 6 bytes.
    size_t end = std::min(text.find('\0'), text.size());
    std::string padded;
    padded.reserve(end + PADDING);
    padded.append(text, 0, end).append(PADDING, '\0');
    ParseJob job{&document, padded.c_str(), encoding};
    // Each open element needs a '<' of its own, so the count is an upper bound on the nesting,
    // though end tags and comments add to it. With 10000 of them the thread gets 1048576 + 10000 *
    // 512 = 6168576 bytes of stack. The job and the padded text outlive the parse because
    // runOnStack waits for its thread.
    size_t tags = static_cast<size_t>(std::count(padded.begin(), padded.end(), '<'));
    if (tags <= TAGS_ON_CALLER_STACK)
        parseWithinDepth(&job);
    else if (!runOnStack(parseWithinDepth, &job, PARSER_STACK_BYTES + tags * PARSER_STACK_BYTES_PER_TAG))
        setDocumentError(document, TiXmlBase::TIXML_ERROR);
    // Also false when parseWithinDepth refused the built document, since refuse sets the error.
    return !document.Error();
}

bool OSBasics::saveXMLDocument(const TiXmlDocument& document, const String& path)
{
    std::string printed;
    // The whole form is printed into memory before the file is touched, so a failed print leaves
    // the old file as it was.
    if (printDocument(document, printed))
        return ReplacingFile::replace(path, printed.data(), printed.size());
    // Printing into memory fails only for the want of it.
    errno = ENOMEM;
    return false;
}

std::string OSBasics::xmlErrorText(const XmlDocument& document)
{
    if (!document.refusal.empty())
        return document.refusal;
    switch (document.ErrorId()) {
    case TiXmlBase::TIXML_ERROR_OPENING_FILE:
        return "cannot be read";
    case TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY:
        return "no XML element";
    default:
        break;
    }
    const std::string description = document.ErrorDesc();
    // Errors set through setDocumentError carry no position, so their row stays 0 and no line is
    // named.
    return document.ErrorRow() > 0 ? "line " + std::to_string(document.ErrorRow()) + ": " + description : description;
}

void wtoc(char* bytes, const char16_t* units)
{
    // Keeps the low byte of each unit, so only units up to 0xFF survive: 0x0141 becomes 0x41. The
    // destination needs room for one byte per unit.
    for (; *units; ++units, ++bytes)
        *bytes = static_cast<char>(*units & 0xFF);
}

void ctow(char16_t* units, const char* bytes)
{
    // Bytes from 0x80 up are sign-extended, so 0xE9 becomes the unit 0xFFE9; wtoc masks that back
    // to 0xE9, and a round trip through both keeps every byte.
    for (; *bytes; ++bytes, ++units)
        *units = static_cast<char16_t>(static_cast<signed char>(*bytes));
}

} // namespace Korvid
