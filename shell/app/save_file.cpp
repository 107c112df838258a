#include "save_file.h"

#include "KorvLogger.h"
#include "KorvObject.h"
#include "activity_record.h"
#include "dos.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

save_file save;

namespace {

constexpr const char* kRootName = "marrowby_save";

// The file opened for reading; null with errno set when it cannot be, a folder (which
// opens, but reads as nothing) included.
FILE* openForReading(const char* path)
{
    FILE* stream = std::fopen(path, "rb");
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

} // namespace

void save_file::load()
{
    const activity_guard reading("reading", PATH);
    FILE* stream = openForReading(PATH);
    if (!stream) {
        if (errno != ENOENT)
            Korvid::Logger::log("Error reading save file %s: %s\n", PATH, std::strerror(errno));
        return;
    }
    const std::string text = filedrain(stream);
    // Checked first, so the one line that says what is wrong is this one.
    const std::string problem = xml_text_problem(text);
    Korvid::Object record;
    if (!problem.empty() || !record.loadFromXMLString(text, PATH)) {
        Korvid::Logger::log(
            "Error reading save file %s: %s\n", PATH, problem.empty() ? "not a saved record" : problem.c_str());
        return;
    }
    priority = intCheck(&record.root, "priority", priority);
    if (objCheck(&record.root, "file"))
        file = strCheck(&record.root, "file");
    record.root.Clear();
}

bool save_file::save()
{
    const activity_guard saving("saving", PATH);
    Korvid::Object record;
    record.root.name = kRootName;
    record.root.type = Korvid::ENTRY_CONTAINER;
    record.root.addChild("priority", priority);
    record.root.addChild("file", Korvid::String(file));
    const bool saved = record.saveToXML(PATH);
    record.root.Clear();
    return saved;
}
