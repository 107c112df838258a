#include "KorvListWalks.h"
#include "KorvObjectLife.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

class Node : public ObjectLife {
public:
    explicit Node(char name)
        : name(name)
    {
    }
    char name;
};

// A list of a, b, c, d (or of other names), each owned here, and what a walk over it visited.
class Walked {
public:
    explicit Walked(const std::string& names = "abcd")
    {
        for (char name : names)
            make(name);
    }

    Node* make(char name)
    {
        owned.push_back(std::make_unique<Node>(name));
        list.push_back(owned.back().get());
        return list.back();
    }
    Node* named(char name) const
    {
        const auto found =
            std::find_if(owned.begin(), owned.end(), [name](const auto& node) { return node->name == name; });
        return found == owned.end() ? nullptr : found->get();
    }
    void remove(char name) { list.erase(std::remove(list.begin(), list.end(), named(name)), list.end()); }
    // Ends the entry and makes `made` in its storage, listed in its place.
    void remake(char name, char made)
    {
        Node* node = named(name);
        node->~Node();
        new (node) Node(made);
    }
    void destroy(char name)
    {
        remove(name);
        owned.erase(std::find_if(owned.begin(), owned.end(), [name](const auto& node) { return node->name == name; }));
    }

    // Records the visit and runs the change when the visited entry is b; a change that ends
    // the list's owner ends the walk.
    std::function<bool(Node*)> visit(const std::function<void(Walked&)>& change)
    {
        return [this, change](Node* node) {
            visited += node->name;
            if (node->name == 'b')
                change(*this);
            return !ownerEnded;
        };
    }

    std::vector<std::unique_ptr<Node>> owned;
    std::vector<Node*> list;
    std::string visited;
    bool ownerEnded = false;
};

// Makes and ends `count` objects that no walk holds.
void endUnheld(int count)
{
    for (int made = 0; made < count; ++made)
        Node unheld('-');
}

struct WalkCase {
    const char* change;
    std::function<void(Walked&)> run;
    // What a walk in order visits when appended entries wait, when they are visited, and what a
    // walk last first visits.
    const char* waiting;
    const char* appended;
    const char* lastFirst;
};

// Each entry listed at the start, once, unless it went before its turn; what is made meanwhile
// only in order with Appended::Visited, after the rest.
const std::vector<WalkCase> kWalkCases = {
    {"nothing", [](Walked&) {}, "abcd", "abcd", "dcba"},
    {"deletes a later entry and makes one",
        [](Walked& w) {
            w.destroy('c');
            w.make('e');
        },
        "abd", "abde", "dcba"},
    {"deletes an earlier entry", [](Walked& w) { w.destroy('a'); }, "abcd", "abcd", "dcb"},
    {"deletes two earlier entries and itself",
        [](Walked& w) {
            w.destroy('a');
            w.destroy('b');
            w.make('e');
        },
        "abcd", "abcde", "dcb"},
    {"deletes itself and makes two",
        [](Walked& w) {
            w.destroy('b');
            w.make('e');
            w.make('f');
        },
        "abcd", "abcdef", "dcba"},
    {"takes the next entry off and lists it again at the end",
        [](Walked& w) {
            w.remove('c');
            w.list.push_back(w.named('c'));
        },
        "abcd", "abcd", "dcba"},
    {"moves the last entry first", [](Walked& w) { std::rotate(w.list.begin(), w.list.end() - 1, w.list.end()); },
        "abcd", "abcd", "dcba"},
    {"moves itself last",
        [](Walked& w) {
            w.remove('b');
            w.list.push_back(w.named('b'));
        },
        "abcd", "abcd", "dcba"},
    {"ends the next entry and makes one at its address in its place", [](Walked& w) { w.remake('c', 'x'); }, "abd",
        "abdx", "dcba"},
    {"ends the entry before it and makes one at its address in its place", [](Walked& w) { w.remake('a', 'x'); },
        "abcd", "abcdx", "dcb"},
    {"empties the list", [](Walked& w) { w.list.clear(); }, "ab", "ab", "dcb"},
    {"ends the owner of the list", [](Walked& w) { w.ownerEnded = true; }, "ab", "ab", "dcb"},
};

// The same whatever else ended before the change: nothing, fewer objects than a walk looks for
// among its entries, or more.
TEST(ListWalks, EveryEntryListedAtTheStartIsVisitedOnceUnlessItWentBeforeItsTurn)
{
    for (int unheld : {0, 1, WatchOnFirstEnd::ENDS_LOOKED_FOR + 1}) {
        for (const WalkCase& walkCase : kWalkCases) {
            SCOPED_TRACE(std::string(walkCase.change) + " after " + std::to_string(unheld) + " other ends");
            const auto change = [&walkCase, unheld](Walked& walked) {
                endUnheld(unheld);
                walkCase.run(walked);
            };
            Walked waiting;
            eachInOrder(waiting.list, Appended::Waiting, waiting.visit(change));
            EXPECT_EQ(waiting.visited, walkCase.waiting);
            Walked appended;
            eachInOrder(appended.list, Appended::Visited, appended.visit(change));
            EXPECT_EQ(appended.visited, walkCase.appended);
            Walked lastFirst;
            eachLastFirst(lastFirst.list, lastFirst.visit(change));
            EXPECT_EQ(lastFirst.visited, walkCase.lastFirst);
        }
    }
}

// A walk links its entries (watches them) once one of them ends; the end of an object it does
// not hold costs it a look through its entries, for the first few such ends while walks nest,
// and no link. Every frame's walks look again.
TEST(ListWalks, EndsOfObjectsNoWalkHoldsLinkNothingUntilThereAreMoreThanAFew)
{
    constexpr int LOOKED_FOR = WatchOnFirstEnd::ENDS_LOOKED_FOR;
    for (int unheld : {1, LOOKED_FOR, LOOKED_FOR + 1, 1}) {
        SCOPED_TRACE(std::to_string(unheld) + " ends");
        Walked outer(std::string(40, 'a') + "bcd");
        Walked inner;
        bool linked = true;
        eachInOrder(outer.list, Appended::Waiting, outer.visit([&inner, &linked, unheld](Walked& o) {
            eachLastFirst(inner.list, [&](Node* node) {
                inner.visited += node->name;
                if (node->name == 'c') {
                    endUnheld(unheld);
                    linked = o.named('d')->watcherList() || inner.named('a')->watcherList();
                }
                return true;
            });
        }));
        EXPECT_EQ(linked, unheld > LOOKED_FOR);
        EXPECT_EQ(outer.visited, std::string(40, 'a') + "bcd");
        EXPECT_EQ(inner.visited, "dcba");
    }
}

// Once the walks stop looking, an end reaches every walk around it, also past one that already
// watches for having met entries appended by its visits.
TEST(ListWalks, AnEndAfterManyReachesEveryWalkAroundIt)
{
    Walked outer;
    Walked middle;
    Walked appending("a");
    Walked inner;
    eachInOrder(outer.list, Appended::Waiting, outer.visit([&](Walked&) {
        endUnheld(WatchOnFirstEnd::ENDS_LOOKED_FOR + 1);
        eachInOrder(middle.list, Appended::Waiting, middle.visit([&](Walked& m) {
            eachInOrder(appending.list, Appended::Visited, [&](Node* node) {
                appending.visited += node->name;
                if (node->name == 'a')
                    appending.make('e');
                else
                    eachInOrder(inner.list, Appended::Waiting, inner.visit([&m](Walked&) { m.remake('c', 'x'); }));
                return true;
            });
        }));
    }));
    EXPECT_EQ(middle.visited, "abd");
    EXPECT_EQ(appending.visited, "ae");
    EXPECT_EQ(inner.visited, "abcd");
}

TEST(ListWalks, AnEntryListedTwiceIsVisitedTwice)
{
    Walked twice;
    twice.list.push_back(twice.named('a'));
    eachInOrder(twice.list, Appended::Waiting, twice.visit([](Walked&) {}));
    EXPECT_EQ(twice.visited, "abcda");
}

// Entries a visit appends may append more: each is visited once, after those before it.
TEST(ListWalks, EntriesAppendedByAppendedEntriesAreVisitedInTurn)
{
    Walked chain;
    std::string made = "efg";
    eachInOrder(chain.list, Appended::Visited, [&chain, &made](Node* node) {
        chain.visited += node->name;
        if (node->name >= 'd' && !made.empty()) {
            chain.make(made.front());
            made.erase(0, 1);
        }
        return true;
    });
    EXPECT_EQ(chain.visited, "abcdefg");
}

// An entry ended inside a walk nested in the visit of another is skipped by both, also when
// the outer walk had already seen an end before the nested one began.
TEST(ListWalks, AnEndInsideANestedWalkIsSeenByTheWalksAroundIt)
{
    for (bool endedBefore : {false, true}) {
        SCOPED_TRACE(endedBefore ? "an end before the nested walk" : "no end before it");
        Walked outer;
        Walked inner;
        eachInOrder(outer.list, Appended::Waiting, outer.visit([&inner, endedBefore](Walked& o) {
            if (endedBefore)
                o.destroy('a');
            eachInOrder(inner.list, Appended::Waiting, inner.visit([&o](Walked& i) {
                o.remake('c', 'x');
                i.remake('d', 'y');
            }));
        }));
        EXPECT_EQ(outer.visited, "abd");
        EXPECT_EQ(inner.visited, "abc");
    }
}

// Lists longer than a walk holds in place, walked again and inside each other's visits.
TEST(ListWalks, LongListsAreWalkedAsShortOnes)
{
    const std::string names = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    for (int walk = 0; walk < 2; ++walk) {
        SCOPED_TRACE(walk);
        Walked outer(names);
        Walked inner(names);
        eachInOrder(outer.list, Appended::Waiting, outer.visit([&inner](Walked& o) {
            eachLastFirst(inner.list, [&inner, &o](Node* node) {
                inner.visited += node->name;
                if (node->name == 'N')
                    o.remake('c', '#');
                return true;
            });
        }));
        std::string withoutC = names;
        withoutC.erase(2, 1);
        EXPECT_EQ(outer.visited, withoutC);
        EXPECT_EQ(inner.visited, std::string(names.rbegin(), names.rend()));
    }
}

} // namespace
