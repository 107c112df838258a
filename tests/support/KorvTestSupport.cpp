/*
 * Gives tests their scratch folders, file and text helpers, corrupted inputs and temporary limits
 * on the process. TempDir, FileSizeLimit and WithoutFileOverride change something outside the
 * program's own memory when constructed and put it back when destroyed, so their scope decides how
 * long the change lasts. The free functions keep no state between calls.
 */
#include "KorvTestSupport.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace KorvTest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvtest-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so the folder's real name is known only afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    dirPath = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all() does not throw for a file system error, which would end the
    // process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dirPath, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path target = file(name);
    // A name may lead through subfolders: "a/b.txt" creates "a" first.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // An empty part would be found everywhere and move the search on by 0, so the loop would not
    // end.
    if (part.empty())
        return count;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    // A negative count would turn into a huge size here; as 0 it gives an empty text.
    text.reserve(piece.size() * static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string caseNameOf(const std::string& words)
{
    std::string name;
    bool wordStarts = true;
    for (const char character : words) {
        // "game's" is one word.
        if (character == '\'')
            continue;
        const bool letterOrDigit = std::isalnum(static_cast<unsigned char>(character)) != 0;
        if (letterOrDigit)
            name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(character))) : character;
        wordStarts = !letterOrDigit;
    }
    return name;
}

std::string elementOfLongNames(const std::string& element, int count, int length)
{
    std::string text = "<" + element;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        // With length 6, index 12 becomes "aaaa12". The length must be no less than the digits of
        // the largest index, since the subtraction is unsigned.
        text += " " + std::string(static_cast<size_t>(length) - number.size(), 'a') + number + "=\"1\"";
    }
    return text + "/>";
}

Bytes littleEndian(uint32_t value, int bytes)
{
    Bytes out;
    // 0x1234 in 2 bytes gives 0x34, 0x12. More than 4 bytes would shift by the full width of the
    // value, which is undefined.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

void forEachCorruption(const Bytes& valid, int mutations, const std::function<void(const Bytes&)>& parse)
{
    // Runs from the empty input to one byte short of the whole; the intact input is not passed.
    for (size_t length = 0; length < valid.size(); ++length)
        parse(valid.substr(0, length));

    std::mt19937 generator(12345);
    for (int i = 0; i < mutations && !valid.empty(); ++i) {
        Bytes mutated = valid;
        std::uniform_int_distribution<size_t> position(0, mutated.size() - 1);
        std::uniform_int_distribution<int> count(1, 4);
        std::uniform_int_distribution<int> byte(0, 255);
        // Positions can repeat and a new byte can equal the old one, so a copy may differ in fewer
        // bytes than drawn.
        for (int n = count(generator); n > 0; --n)
            mutated[position(generator)] = static_cast<char>(byte(generator));
        parse(mutated);
    }
}

FileSizeLimit::FileSizeLimit(uint64_t bytes, void (*onExceeding)(int))
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit = limit.rlim_cur;
    // The action is set before the limit drops, and the destructor raises the limit before
    // restoring the default action, which would end the process.
    std::signal(SIGXFSZ, onExceeding);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    // Only the soft limit was lowered; reading the limits again keeps the hard one as it is.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

const int WithoutFileOverride::CAPABILITIES[2] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

WithoutFileOverride::WithoutFileOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capget, &header, previous);
    __user_cap_data_struct sets[2] = {previous[0], previous[1]};
    // Each set is 32 bits wide: capability 1 is bit 1 of sets[0]. Only the effective bits are
    // cleared; the permitted ones stay, which lets the destructor take them back.
    for (int capability : CAPABILITIES)
        sets[capability / 32].effective &= ~(1u << (capability % 32));
    syscall(SYS_capset, &header, sets);
}

WithoutFileOverride::~WithoutFileOverride()
{
    // Process id 0 means the calling thread, so the object must be destroyed on the thread that
    // made it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &header, previous);
}

} // namespace KorvTest
