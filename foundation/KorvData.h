#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"

#include <cstdint>

namespace Korvid {

// A byte buffer holding a whole file, read and written through the file layer.
class Data : public ObjectLife {
public:
    Data() = default;
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Replaces the bytes with the whole file; false, keeping the bytes, when it cannot
    // be opened or sized.
    bool loadFromFile(const String& fileName);
    // Puts the bytes in place of the file (see ReplacingFile); true only when all are in place,
    // else a line naming the file and the reason goes to the game's log.
    bool saveToFile(const String& fileName) const;

    // Encoding 0: the bytes up to the first zero byte; other encodings: empty text.
    String getAsString(StringEncoding encoding) const;
    void setFromString(const String& text, StringEncoding encoding);

    char* getData() const { return data; }

    int32_t dataSize = 0;
    char* data = nullptr;

private:
    void replaceBuffer(char* bytes, int32_t size);
};

} // namespace Korvid
