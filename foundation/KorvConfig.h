#pragma once

#include "KorvBase.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <vector>

namespace Korvid {

// One setting: a number, a text, or both, found by namespace and key.
class ConfigEntry : public ObjectLife {
public:
    String key;
    String nameSpace;
    double numberValue = 0.0;
    String stringValue;
    // Set as text (or loaded from a file) last; decides how the entry is saved.
    bool isString = false;
};

// The store of named settings. A namespace loads from and saves to an XML file whose root
// element holds one element per key: named by the key and holding its text, or, where the key is
// no XML name or the text one the parser would not give back, an element holding both escaped.
// Any key and text save as one well-formed document that loads back equal.
class Config : public ObjectLife {
public:
    Config() = default;
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The entry of the pair, created empty when missing.
    ConfigEntry* getEntry(const String& nameSpace, const String& key);
    String& getStringValue(const String& nameSpace, const String& key);
    double getNumericValue(const String& nameSpace, const String& key);
    void setNumericValue(const String& nameSpace, const String& key, double value);
    void setStringValue(const String& nameSpace, const String& key, const String& value);

    // Failures are logged; the store is then unchanged.
    bool loadConfig(const String& nameSpace, const String& fileName);
    // Puts the namespace's entries in place of the file (see ReplacingFile); false, with a line
    // naming the file and the reason in the game's log and the file as it was, when they are
    // not all in place.
    bool saveConfig(const String& nameSpace, const String& fileName);

    std::vector<ConfigEntry*> entries;
};

} // namespace Korvid
