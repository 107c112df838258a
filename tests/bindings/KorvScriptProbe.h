#pragma once

#include "KorvAdopted.h"
#include "KorvObjectLife.h"
#include "KorvScriptModule.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <memory>
#include <stdexcept>
#include <vector>

struct lua_State;

namespace KorvTest {

// A class with a member of every kind the binding rules cover, bound as the module "Probe"
// by the same rows as the engine's classes.
class Probe : public Korvid::ObjectLife {
public:
    Probe() { ++alive; }
    Probe(const Probe& other)
        : ObjectLife(other)
        , position(other.position)
        , weight(other.weight)
    {
        ++alive;
    }
    Probe& operator=(const Probe&) = default;
    virtual ~Probe() { --alive; }

    virtual int kind() const { return 1; }
    double scaled(double factor, int times) const { return weight * factor * times; }
    int pick(int a, int b, int c) { return a * 100 + b * 10 + c; }
    bool describe(bool loud) const { return loud; }
    Korvid::String greet(const Korvid::String& name, double excitement) const
    {
        return "hello " + name + (excitement > 0 ? "!" : "");
    }
    std::size_t measure(const Korvid::String& text) const { return text.size(); }
    std::size_t measurePath(const Korvid::String& path) const { return path.size(); }
    std::size_t measureLabelledPath(const Korvid::String& label, const Korvid::String& path) const
    {
        return label.size() * 10 + path.size();
    }
    Korvid::String withZero() const { return Korvid::String("ab\0cd", 5); }
    unsigned int allBits() const { return 0xFFFFFFFFu; }
    int low(int value) const { return value; }
    Probe* nothing() { return nullptr; }
    Probe* self() { return this; }
    std::vector<Probe*> none() { return {}; }
    std::vector<Probe*> withNull() { return {this, nullptr}; }
    std::vector<int> numbers(bool)
    {
        numbersCalled = true;
        return {1};
    }
    void fail() { throw std::runtime_error("probe failed"); }
    double xOf(const Korvid::Vector3& v) const { return v.x; }
    Probe twin() const { return *this; }
    void keep(Probe* other) { kept = other; }
    void scribble(double* out) const { *out = 42; }
    void setFlag(bool on) { flag = on; }
    // Takes `other` over (it goes with the last copy of this probe) and gives this probe.
    Probe* adopt(Korvid::Adopted<Probe> other)
    {
        adopted.reset(other.get());
        return this;
    }

    Korvid::Vector3 position;
    double weight = 1;
    int count = 0;
    bool flag = false;
    float ratio = 0;
    Korvid::String label;
    Probe* kept = nullptr;
    bool numbersCalled = false;
    std::shared_ptr<Probe> adopted;

    static int alive;
};

class DerivedProbe : public Probe {
public:
    int kind() const override { return 2; }
    int extra() const { return 7; }
};

class Stranger : public Korvid::ObjectLife {
public:
    virtual ~Stranger() = default;
};

// Opens the module "Probe" (its rows and the tables "Probe.Probe", "Probe.DerivedProbe",
// "Probe.Stranger", "Probe.Vertex" and "Probe.InputEvent") and pops it.
void openProbeModule(lua_State* L);

} // namespace KorvTest
