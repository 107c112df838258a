/*
 * Holds process-wide settings and sizes, and offers helpers for text, settings lookups, whole-file
 * reads, XML checks and path checks. The typed lookups find their entry through objCheck and then
 * test its type before they read a value. The native and archive readers share one block loop and
 * differ in how the file is opened and closed. A file that cannot be opened reads as empty text,
 * so the result alone does not tell it from an empty file.
 */
#include "dos.h"

#include "KorvFileName.h"
#include "KorvLogger.h"
#include "KorvReadableFile.h"
#include "OSBasics.h"

#include <physfs.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>

SettingsTree userSettingsObject;
SettingsTree debugSettingsObject;
Korvid::ObjectEntry* userSettings = nullptr;
Korvid::ObjectEntry* debugSettings = nullptr;
bool debugMode = false;
int fullscreen_width = 0;
int fullscreen_height = 0;
int surface_width = 0;
int surface_height = 0;

namespace {

constexpr const char* kWhitespace = " \t\n\r";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t kDrainBlock = 1024;

// Decides by the entry's type alone, so a string entry holding "12" is no number and the numeric
// lookups return their fallback for it.
bool holdsNumber(const Korvid::ObjectEntry* entry)
{
    return entry->type == Korvid::ENTRY_NUMBER || entry->type == Korvid::ENTRY_INT || entry->type == Korvid::ENTRY_BOOL;
}

// Reads blocks through `read` (bytes read, negative on failure) until one comes up short.
template <typename Read>
std::string drainBlocks(Read read)
{
    std::string text;
    // One byte more than a read can fill, so the terminator has room even when count is 1024.
    char block[kDrainBlock + 1];
    for (;;) {
        long count = read(block, kDrainBlock);
        // A failed read counts as zero bytes, which ends the loop and keeps the text gathered so
        // far.
        if (count < 0)
            count = 0;
        block[count] = '\0';
        text.append(block, std::strlen(block));
        // A 1500-byte file gives 1024, then 476, and stops; one of exactly 1024 bytes takes a
        // second read, which returns 0.
        if (static_cast<std::size_t>(count) < kDrainBlock)
            return text;
    }
}

} // namespace

void strip_whitespace(std::string& text)
{
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // Cutting the end first leaves the index in first valid, since it lies before the cut.
    text.erase(text.find_last_not_of(kWhitespace) + 1);
    text.erase(0, first);
}

void getBaseName(std::string& path)
{
    // Trailing slashes go first, so "media/room.svg/" also gives "room"; a path of slashes alone
    // becomes empty.
    const std::size_t last = path.find_last_not_of('/');
    path.erase(last == std::string::npos ? 0 : last + 1);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    // Searched after the folders are gone, so a dot in a folder name does not count. Only the last
    // extension is cut: "room.tar.gz" gives "room.tar".
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The result points into the caller's characters, which must outlive it.
std::string_view without_utf8_mark(std::string_view text)
{
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        text.remove_prefix(kUtf8Mark.size());
    return text;
}

Korvid::ObjectEntry* objCheck(Korvid::ObjectEntry* entry, const std::string& key)
{
    // The empty key lets the typed lookups read the value of the very entry they are given.
    if (!entry || key.empty())
        return entry;
    return (*entry)[Korvid::String(key)];
}

int intCheck(Korvid::ObjectEntry* entry, const std::string& key, int fallback)
{
    const Korvid::ObjectEntry* found = objCheck(entry, key);
    return found && holdsNumber(found) ? found->intVal : fallback;
}

int intCheckPure(Korvid::ObjectEntry* entry, const std::string& key, int fallback)
{
    const Korvid::ObjectEntry* found = objCheck(entry, key);
    return found && (found->type == Korvid::ENTRY_INT || found->type == Korvid::ENTRY_BOOL) ? found->intVal : fallback;
}

double numCheck(Korvid::ObjectEntry* entry, const std::string& key, double fallback)
{
    const Korvid::ObjectEntry* found = objCheck(entry, key);
    return found && holdsNumber(found) ? found->NumberVal : fallback;
}

std::string strCheck(Korvid::ObjectEntry* entry, const std::string& key)
{
    const Korvid::ObjectEntry* found = objCheck(entry, key);
    if (found && (holdsNumber(found) || found->type == Korvid::ENTRY_STRING))
        return found->stringVal.getSTLString();
    return std::string();
}

std::string filedrain(FILE* stream)
{
    if (!stream)
        return std::string();
    std::string text = drainBlocks(
        [stream](char* block, std::size_t size) { return static_cast<long>(std::fread(block, 1, size, stream)); });
    // The stream belongs to this function once passed in; the caller must not use or close it
    // afterwards.
    std::fclose(stream);
    return text;
}

std::string filedump_external(const std::string& path)
{
    return filedrain(Korvid::ReadableFile::openNative(path, "r"));
}

std::string filedump(const std::string& path)
{
    PHYSFS_File* file = Korvid::ReadableFile::openArchived(path);
    if (!file)
        return std::string();
    std::string text = drainBlocks(
        [file](char* block, std::size_t size) { return static_cast<long>(PHYSFS_readBytes(file, block, size)); });
    PHYSFS_close(file);
    return text;
}

std::string room_list_file(const std::string& path)
{
    // The copy is made while the string from filedump still lives; a returned view would dangle.
    return std::string(without_utf8_mark(filedump(path)));
}

namespace {

std::string documentProblem(const Korvid::XmlDocument& document, bool parsed)
{
    // A parse can succeed and still leave no root element, so success alone is not enough.
    if (parsed)
        return document.RootElement() ? std::string() : std::string("no XML element");
    return Korvid::OSBasics::xmlErrorText(document);
}

} // namespace

std::string xml_file_problem(const std::string& path)
{
    Korvid::XmlDocument document;
    const bool parsed = Korvid::OSBasics::loadXMLDocument(document, path);
    return documentProblem(document, parsed);
}

std::string xml_text_problem(const std::string& text)
{
    Korvid::XmlDocument document;
    const bool parsed = Korvid::OSBasics::parseXMLText(document, text, TIXML_ENCODING_UTF8);
    return documentProblem(document, parsed);
}

namespace {

bool confined_path(const std::string& path, const char* action)
{
    if (!Korvid::FileName::namesAFile(path, action))
        return false;
    bool inside = !path.empty() && path[0] != '/' && path[0] != '\\' && path.find(':') == std::string::npos;
    std::size_t start = 0;
    while (inside && start <= path.size()) {
        // With no further separator the search gives npos, which min turns into the path's end.
        // "a/../b" yields "a", then "..", and is refused; "..a" passes, as the whole element must
        // match.
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        inside = path.compare(start, end - start, "..") != 0;
        start = end + 1;
    }
    if (!inside)
        Korvid::Logger::logForGame("Refused to %s outside the working folder: \"%s\"\n", action, path.c_str());
    return inside;
}

} // namespace

bool safe_write_path(const std::string& path)
{
    return confined_path(path, "write");
}

bool safe_read_path(const std::string& path)
{
    return confined_path(path, "read");
}
