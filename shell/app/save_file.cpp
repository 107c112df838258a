#include "save_file.h"

#include "KorvLogger.h"
#include "KorvObject.h"
#include "KorvReadableFile.h"
#include "activity_record.h"
#include "dos.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

save_file save;

namespace {

constexpr const char* kRootName = "marrowby_save";

} // namespace

void save_file::load()
{
    const activity_guard reading("reading", PATH);
    FILE* stream = Korvid::ReadableFile::openNative(PATH, "rb");
    if (!stream) {
        // A file that is no file (a pipe, a device) has been refused in a line of its own.
        if (errno != ENOENT && errno != Korvid::ReadableFile::REFUSED)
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
    Korvid::Object record;
    record.root.name = kRootName;
    record.root.type = Korvid::ENTRY_CONTAINER;
    record.root.addChild("priority", priority);
    record.root.addChild("file", Korvid::String(file));
    const bool saved = record.saveToXML(PATH);
    record.root.Clear();
    return saved;
}
