#pragma once

#include "KorvEventDispatcher.h"
#include "KorvWatched.h"

#include <list>
#include <vector>

class automaton;

using automaton_list = std::list<automaton*>;

// The live automata in insertion order, ticked once per frame.
extern automaton_list automata;
// Positions in `automata` queued by die, in call order; drained by run_automata.
extern std::vector<automaton_list::iterator> dying_auto;
// The frame counter, incremented at the start of every frame.
extern int ticks;

// The base of every game-shell object that lives across frames. It never deletes
// itself: die queues it and run_automata deletes it after the tick pass. Deleting an
// automaton any other way also takes it off `automata` and out of `dying_auto`.
class automaton : public Korvid::EventHandler {
public:
    automaton();
    automaton(const automaton&) = delete;
    automaton& operator=(const automaton&) = delete;
    // Announces its end, deletes the owned dispatchers that still live, one at a time (one
    // may take others with it), then unlinks the automaton from every list.
    ~automaton() override;

    // Frames since construction: `ticks` - `born`, within the int range.
    int age() const;
    // Counts `frame` and `state`; does nothing once done. A count at the int limit (a script
    // may set one there) stays there, with one log line.
    virtual void tick();
    // Sets `done` and queues the automaton for deletion; a repeat, or an automaton
    // that was never inserted, queues nothing.
    virtual void die();
    // Appends the automaton to `automata`; a second insert changes nothing.
    virtual void insert();

    // Whether the automaton is on `automata`.
    bool isInserted() const { return inserted; }

    bool done = false;
    int born;
    int frame = 0;
    int state = 0;
    int rollover = 1;
    automaton_list::iterator anchor;
    // Screens, scenes and labels the automaton created; deleted with it unless a script
    // deleted them first (they are watched).
    std::vector<Korvid::Watched<Korvid::EventDispatcher>> ownedDispatchers;

private:
    void unlink();
    // `count` + 1, or `count` at the int limit.
    int countedOn(int count, const char* name);

    bool inserted = false;
    bool queued = false;
    bool toldOfLimit = false;

    friend void delete_dying_automata();

    // Deletes every automaton on `automata` (a deleted one may take others with it) and empties
    // `dying_auto`: the end of a run of the shell.
    void delete_all_automata();
};

// The frame's automaton steps: ticks every automaton in list order (those inserted
// during the pass are ticked in the same pass), then deletes the ones that died.
void run_automata();

// Deletes the automata that died, and erases the places that deleted ones left in `automata`:
// the end of every frame's pass, and of the program's last frame.
void delete_dying_automata();

// Deletes every automaton on `automata` (a deleted one may take others with it) and empties
// `dying_auto`: the end of a run of the shell.
void delete_all_automata();
