#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <vector>

namespace Korvid {
class Entity;
}

// A growable list that scripts read by index: `get` outside 0 .. size - 1 answers the
// value type's empty value instead of failing.
template <typename Value>
class ScriptArray : public Korvid::ObjectLife {
public:
    int size() const { return static_cast<int>(values.size()); }
    Value get(int i) const { return i >= 0 && i < size() ? values[static_cast<size_t>(i)] : Value(); }
    void push_back(const Value& value) { values.push_back(value); }

private:
    std::vector<Value> values;
};

// Numbers; 0 outside the range.
class NumberArray : public ScriptArray<double> {};
// Texts; the empty text outside the range.
class StringArray : public ScriptArray<Korvid::String> {};
// Entities, not owned; null outside the range.
class EntityArray : public ScriptArray<Korvid::Entity*> {};
// Vectors held by value; the zero vector outside the range.
class VectorArray : public ScriptArray<Korvid::Vector3> {};
