#include "KorvTestArchive.h"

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
constexpr uint16_t DOS_DATE_1980_01_01 = 0x21;

void put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The fields that the local and the central header share, from "version needed" on.
void putMemberFields(std::string& out, const std::string& name, const std::string& bytes)
{
    uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    put16(out, VERSION);
    put16(out, 0); // flags
    put16(out, 0); // stored
    put16(out, 0); // time
    put16(out, DOS_DATE_1980_01_01);
    put32(out, crc);
    put32(out, static_cast<uint32_t>(bytes.size()));
    put32(out, static_cast<uint32_t>(bytes.size()));
    put16(out, static_cast<uint32_t>(name.size()));
    put16(out, 0); // extra field
}

} // namespace

void writeStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string zip;
    std::string directory;
    for (const auto& [name, bytes] : members) {
        uint32_t offset = static_cast<uint32_t>(zip.size());
        put32(zip, LOCAL_HEADER);
        putMemberFields(zip, name, bytes);
        zip += name;
        zip += bytes;

        put32(directory, CENTRAL_HEADER);
        put16(directory, VERSION); // made by
        putMemberFields(directory, name, bytes);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
    zip += directory;
    put32(zip, END_OF_DIRECTORY);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<uint32_t>(members.size()));
    put16(zip, static_cast<uint32_t>(members.size()));
    put32(zip, static_cast<uint32_t>(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);

    std::ofstream out(path, std::ios::binary);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

ArchiveSearchPath::ArchiveSearchPath()
{
    if (!PHYSFS_init(nullptr))
        throw std::runtime_error("cannot start the archive library");
}

ArchiveSearchPath::~ArchiveSearchPath()
{
    PHYSFS_deinit();
}

bool ArchiveSearchPath::mount(const std::string& source, const std::string& mountPoint)
{
    return PHYSFS_mount(source.c_str(), mountPoint.empty() ? nullptr : mountPoint.c_str(), 1) != 0;
}

} // namespace KorvTest
