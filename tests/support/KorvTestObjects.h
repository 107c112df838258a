#pragma once

#include "KorvObject.h"

#include <cstdint>

namespace KorvTest {

// An object tree that frees its entries when the test is done with it.
struct Tree : Korvid::Object {
    ~Tree() override { root.Clear(); }
};

inline Korvid::ObjectEntry* addEntry(Korvid::ObjectEntry& parent, const char* name, int32_t type)
{
    auto* entry = new Korvid::ObjectEntry;
    entry->name = name;
    entry->type = type;
    return parent.addChild(entry);
}

} // namespace KorvTest
