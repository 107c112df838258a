/*
 * Writes zip archives by hand and mounts archives through PhysFS. The zip is built in one pass
 * over the members: each goes into the body while its directory entry collects in a second string,
 * which is appended after the last member and followed by the end record. Mounting needs a living
 * ArchiveSearchPath, because its constructor starts the library and its destructor shuts it down.
 */
#include "KorvTestArchive.h"

#include "KorvTestSupport.h"

#include "KorvArchivedPath.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <physfs.h>
#include <zlib.h>

namespace KorvTest {

namespace {

constexpr uint32_t LOCAL_HEADER = 0x04034b50;
constexpr uint32_t CENTRAL_HEADER = 0x02014b50;
constexpr uint32_t END_OF_DIRECTORY = 0x06054b50;
constexpr uint16_t VERSION = 20;
// The day fills the low 5 bits, the month the next 4 and the years since 1980 the rest: 1 << 5 | 1
// is 0x21.
constexpr uint16_t DOS_DATE_1980_01_01 = 0x21;

// The fields that the local and the central header share, from "version needed" on.
void putMemberFields(std::string& out, const std::string& name, const std::string& bytes)
{
    uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    out += littleEndian(VERSION, 2);
    out += littleEndian(0, 2); // flags
    out += littleEndian(0, 2); // stored
    out += littleEndian(0, 2); // time
    out += littleEndian(DOS_DATE_1980_01_01, 2);
    out += littleEndian(crc, 4);
    // The compressed and the plain size, equal because members are stored as they are.
    out += littleEndian(static_cast<uint32_t>(bytes.size()), 4);
    out += littleEndian(static_cast<uint32_t>(bytes.size()), 4);
    out += littleEndian(static_cast<uint32_t>(name.size()), 2);
    out += littleEndian(0, 2); // extra field
}

} // namespace

void writeStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string zip;
    std::string directory;
    for (const auto& [name, bytes] : members) {
        // Taken before the local header is added, since the directory must point at that header. A
        // first member "a" of 3 bytes takes 30 + 1 + 3 bytes, so the second one's offset is 34.
        uint32_t offset = static_cast<uint32_t>(zip.size());
        zip += littleEndian(LOCAL_HEADER, 4);
        putMemberFields(zip, name, bytes);
        zip += name;
        zip += bytes;

        directory += littleEndian(CENTRAL_HEADER, 4);
        directory += littleEndian(VERSION, 2); // made by
        putMemberFields(directory, name, bytes);
        directory += littleEndian(0, 2); // comment
        directory += littleEndian(0, 2); // disk
        directory += littleEndian(0, 2); // internal attributes
        directory += littleEndian(0, 4); // external attributes
        directory += littleEndian(offset, 4);
        directory += name;
    }
    // Must be read before the directory is appended, while the body's size is still the place
    // where the directory will start.
    uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
    zip += directory;
    zip += littleEndian(END_OF_DIRECTORY, 4);
    // This disk's number and the directory's disk are both 0 in a single-file archive; the two
    // member counts below, for this disk and in total, are therefore equal.
    zip += littleEndian(0, 2);
    zip += littleEndian(0, 2);
    zip += littleEndian(static_cast<uint32_t>(members.size()), 2);
    zip += littleEndian(static_cast<uint32_t>(members.size()), 2);
    zip += littleEndian(static_cast<uint32_t>(directory.size()), 4);
    zip += littleEndian(directoryOffset, 4);
    zip += littleEndian(0, 2);

    std::ofstream out(path, std::ios::binary);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    // The stream's state also shows a failed open, so a missing folder ends here too.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

ArchiveSearchPath::ArchiveSearchPath()
{
    // If this throws, the destructor does not run, so PHYSFS_deinit is not called for a failed
    // start.
    if (!Korvid::ArchivedPath::startLayer())
        throw std::runtime_error("cannot start the archive library");
}

ArchiveSearchPath::~ArchiveSearchPath()
{
    PHYSFS_deinit();
}

bool ArchiveSearchPath::mount(const std::string& source, const std::string& mountPoint)
{
    // PhysFS takes a null mount point as the root. The 1 appends to the search path, so when two
    // sources hold the same name, the one mounted earlier wins.
    return PHYSFS_mount(source.c_str(), mountPoint.empty() ? nullptr : mountPoint.c_str(), 1) != 0;
}

} // namespace KorvTest
