/*
 * Keeps the list of live automata, ticks them and deletes those that died. Death takes two steps:
 * die marks and queues an automaton, and delete_dying_automata deletes it after the walk over the
 * list. Each inserted automaton remembers its list position in anchor, so its destructor can
 * unlink it however it is deleted.
 */
#include "program.h"

#include "KorvLogger.h"

#include <algorithm>
#include <climits>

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
    const long long frames = static_cast<long long>(ticks) - born;
    return static_cast<int>(std::clamp<long long>(frames, INT_MIN, INT_MAX));
}

void automaton::tick()
{
    if (done)
        return;
    // The frame of construction is not counted: born at 10, frame stays 0 at tick 10 and becomes 1
    // at tick 11.
    if (age() > 0)
        frame = countedOn(frame, "frame");
    if (frame > rollover) {
        state = countedOn(state, "state");
        rollover = 0;
    }
}

int automaton::countedOn(int count, const char* name)
{
    if (count < INT_MAX)
        return count + 1;
    if (!toldOfLimit)
        Korvid::Logger::log("automaton: %s stays at %d, the largest count\n", name, INT_MAX);
    toldOfLimit = true;
    return count;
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
    // The queued position must go before the node does, or the queue would keep an iterator to an
    // erased node.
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
    // Cleared first, so that the deletions that follow erase their nodes directly.
    tickPassRunning = false;
    delete_dying_automata();
}

void delete_dying_automata()
{
    while (!dying_auto.empty()) {
        const automaton_list::iterator position = dying_auto.front();
        // Taken off before the delete, whose destructor may itself change the queue through
        // unlink.
        dying_auto.erase(dying_auto.begin());
        automaton* dying = *position;
        automata.erase(position);
        if (dying) {
            // The node is already erased; with inserted false, unlink returns early instead of
            // erasing it again.
            dying->inserted = false;
            dying->queued = false;
            delete dying;
        }
    }
}

void delete_all_automata()
{
    while (!automata.empty()) {
        automaton* listed = automata.front();
        if (listed)
            delete listed;
        else
            automata.pop_front();
    }
    dying_auto.clear();
}
