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

// A small tree that holds every entry type, nested two levels below the root.
inline void buildEveryType(Korvid::ObjectEntry& root)
{
    using namespace Korvid;
    root.name = "root";
    root.type = ENTRY_CONTAINER;
    ObjectEntry* number = root.addChild(new ObjectEntry);
    number->name = "number";
    number->type = ENTRY_NUMBER;
    number->NumberVal = 2.5;
    root.addChild("integer", -42);
    ObjectEntry* flag = root.addChild(new ObjectEntry);
    flag->name = "flag";
    flag->type = ENTRY_BOOL;
    flag->boolVal = true;
    root.addChild("text", String("hello"));
    ObjectEntry* array = root.addChild(new ObjectEntry);
    array->name = "list";
    array->type = ENTRY_ARRAY;
    array->addChild("item", 1);
    array->addChild("item", String("two"));
    ObjectEntry* inner = root.addChild(new ObjectEntry);
    inner->name = "inner";
    inner->type = ENTRY_CONTAINER;
    inner->addChild("deep", String(""));
}

} // namespace KorvTest
