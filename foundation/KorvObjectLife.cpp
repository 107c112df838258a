/*
 * Keeps doubly linked lists of watchers in which each link stores the address of the pointer that
 * points at it, so a link can leave without knowing its list's head.
 */
#include "KorvObjectLife.h"

#include "KorvWatchOnFirstEnd.h"

namespace Korvid {

void ObjectLife::linkAt(LifeLink* link, LifeLink*& slot) noexcept
{
    unwatchLife(link);
    link->previousNext = &slot;
    link->next = slot;
    if (slot)
        slot->previousNext = &link->next;
    slot = link;
}

void ObjectLife::watchLife(LifeLink* link) noexcept
{
    linkAt(link, watchers);
}

void ObjectLife::unwatchLife(LifeLink* link) noexcept
{
    if (!link->previousNext)
        return;
    *link->previousNext = link->next;
    if (link->next)
        link->next->previousNext = link->previousNext;
    link->previousNext = nullptr;
    link->next = nullptr;
}

void ObjectLife::endList(LifeLink*& first) noexcept
{
    // The head is read anew each round, because a callback may link or unlink other watchers.
    while (LifeLink* link = first) {
        unwatchLife(link);
        link->ended(link);
    }
}

void ObjectLife::announceEnd() noexcept
{
    ending = true;
    WatchOnFirstEnd::tellEnd(this);
    endList(watchers);
}

} // namespace Korvid
