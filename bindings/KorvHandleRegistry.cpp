#include "KorvHandleRegistry.h"

#include <unordered_map>

namespace Korvid::Script {

namespace {

// The lists of the words of objects that are no ObjectLife; nodes keep their place.
std::unordered_map<const void*, LifeList>& sharedLists()
{
    static std::unordered_map<const void*, LifeList> lists;
    return lists;
}

} // namespace

void HandleRegistry::link(LifeLink* link, void* word, bool announces) noexcept
{
    if (announces) {
        static_cast<ObjectLife*>(static_cast<KorvBase*>(word))->watchLife(link);
        return;
    }
    unlink(link);
    try {
        LifeList& list = sharedLists()[word];
        list.sharedKey = word;
        ObjectLife::link(link, list);
    } catch (...) {
        // Out of memory: the link stays out.
    }
}

void HandleRegistry::linkBeside(LifeLink* link, const LifeLink* other) noexcept
{
    if (link == other)
        return;
    unlink(link);
    if (other->list)
        ObjectLife::link(link, *other->list);
}

void HandleRegistry::unlink(LifeLink* link) noexcept
{
    LifeList* list = link->list;
    ObjectLife::unwatchLife(link);
    if (list && list->sharedKey && !list->first)
        sharedLists().erase(list->sharedKey);
}

void HandleRegistry::ended(const void* word)
{
    auto found = sharedLists().find(word);
    if (found == sharedLists().end())
        return;
    // Kept in place while its links are told, then dropped unless one was linked meanwhile.
    LifeList& list = found->second;
    list.sharedKey = nullptr;
    ObjectLife::endList(list);
    if (list.first)
        list.sharedKey = word;
    else
        sharedLists().erase(word);
}

} // namespace Korvid::Script
