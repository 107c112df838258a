#include "CraftedNames.h"

namespace KorvTest {

std::vector<size_t> hashedBytes(size_t length, bool read)
{
    std::vector<bool> isRead(length, false);
    const size_t step = (length >> 5) + 1;
    for (size_t left = length; left >= step; left -= step)
        isRead[left - 1] = true;
    std::vector<size_t> bytes;
    for (size_t at = 0; at < length; ++at) {
        if (isRead[at] == read)
            bytes.push_back(at);
    }
    return bytes;
}

std::vector<std::string> namesOfOneShape(size_t count, size_t length, bool late, char fill, bool spread)
{
    const std::vector<size_t> bytes = hashedBytes(length, spread);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string name(length, fill);
        size_t rest = i;
        for (size_t digit = 0; digit < 4; ++digit, rest /= 26)
            name[late ? bytes[bytes.size() - 1 - digit] : bytes[digit]] = static_cast<char>('a' + rest % 26);
        names.push_back(name);
    }
    return names;
}

std::string listXml(const std::vector<std::string>& texts)
{
    std::string xml = "<saved><korvarray:list>";
    for (const std::string& text : texts)
        xml += "<nil>" + text + "</nil>";
    return xml + "</korvarray:list></saved>";
}

} // namespace KorvTest
