#include "KorvObjectLife.h"

namespace Korvid {

void ObjectLife::link(LifeLink* link, LifeList& list) noexcept
{
    unwatchLife(link);
    link->list = &list;
    link->previous = nullptr;
    link->next = list.first;
    if (list.first)
        list.first->previous = link;
    list.first = link;
}

void ObjectLife::watchLife(LifeLink* link) noexcept
{
    ObjectLife::link(link, watchers);
}

void ObjectLife::unwatchLife(LifeLink* link) noexcept
{
    LifeList* list = link->list;
    if (!list)
        return;
    if (link->next)
        link->next->previous = link->previous;
    if (link->previous)
        link->previous->next = link->next;
    else
        list->first = link->next;
    link->list = nullptr;
    link->previous = link->next = nullptr;
}

void ObjectLife::endList(LifeList& list) noexcept
{
    while (LifeLink* link = list.first) {
        unwatchLife(link);
        link->ended(link);
    }
}

void ObjectLife::announceEnd() noexcept
{
    ending = true;
    endList(watchers);
}

} // namespace Korvid
