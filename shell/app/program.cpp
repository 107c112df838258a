#include "program.h"

#include <algorithm>

automaton_list automata;
std::vector<automaton_list::iterator> dying_auto;
int ticks = 0;

namespace {

// While the tick pass walks `automata` no node may be erased: an automaton deleted
// then leaves a null slot behind, queued for the deletion step to erase.
bool tickPassRunning = false;

} // namespace

automaton::automaton()
    : born(ticks)
{
}

automaton::~automaton()
{
    announceEnd();
    for (const auto& owned : ownedDispatchers) {
        if (Korvid::EventDispatcher* dispatcher = owned.get())
            delete dispatcher;
    }
    unlink();
}

int automaton::age() const
{
    return ticks - born;
}

void automaton::tick()
{
    if (done)
        return;
    if (age() > 0)
        ++frame;
    if (frame > rollover) {
        ++state;
        rollover = 0;
    }
}

void automaton::die()
{
    done = true;
    if (!inserted || queued)
        return;
    queued = true;
    dying_auto.push_back(anchor);
}

void automaton::insert()
{
    if (inserted)
        return;
    anchor = automata.insert(automata.end(), this);
    inserted = true;
}

void automaton::unlink()
{
    if (!inserted)
        return;
    if (queued)
        dying_auto.erase(std::remove(dying_auto.begin(), dying_auto.end(), anchor), dying_auto.end());
    if (tickPassRunning) {
        *anchor = nullptr;
        dying_auto.push_back(anchor);
    } else {
        automata.erase(anchor);
    }
    inserted = false;
    queued = false;
}

void run_automata()
{
    tickPassRunning = true;
    for (auto position = automata.begin(); position != automata.end(); ++position) {
        if (*position)
            (*position)->tick();
    }
    tickPassRunning = false;

    while (!dying_auto.empty()) {
        const automaton_list::iterator position = dying_auto.front();
        dying_auto.erase(dying_auto.begin());
        automaton* dying = *position;
        automata.erase(position);
        if (dying) {
            dying->inserted = false;
            dying->queued = false;
            delete dying;
        }
    }
}
