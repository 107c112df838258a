#include "KorvFileName.h"

#include "KorvLogger.h"

namespace Korvid {

namespace {

// The path as a log line shows it: a zero byte as \0.
std::string shown(const std::string& path)
{
    std::string shown;
    for (const char byte : path)
        shown += byte ? std::string(1, byte) : std::string("\\0");
    return shown;
}

} // namespace

bool FileName::namesAFile(const std::string& path, const char* action)
{
    if (path.find('\0') == std::string::npos)
        return true;
    Logger::logForGame("Refused to %s \"%s\": a file name cannot hold a zero byte\n", action, shown(path).c_str());
    return false;
}

} // namespace Korvid
