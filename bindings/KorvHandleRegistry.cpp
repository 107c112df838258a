#include "KorvHandleRegistry.h"

#include "KorvObjectLife.h"

#include <unordered_map>

namespace Korvid::Script {

namespace {

// The first link of each word that has any.
std::unordered_map<const void*, LifeLink*>& firstLinks()
{
    static std::unordered_map<const void*, LifeLink*> links;
    return links;
}

} // namespace

void HandleRegistry::listen()
{
    ObjectLife::setListener(objectEnded);
}

void HandleRegistry::link(LifeLink* link, const void* key) noexcept
{
    unlink(link);
    try {
        auto [first, isNew] = firstLinks().try_emplace(key, link);
        link->next = isNew ? nullptr : first->second;
        if (!isNew) {
            first->second->previous = link;
            first->second = link;
        }
        link->key = key;
    } catch (...) {
        // Out of memory: the link stays out, as before registries existed.
    }
}

void HandleRegistry::unlink(LifeLink* link) noexcept
{
    if (!link->key)
        return;
    if (link->next)
        link->next->previous = link->previous;
    if (link->previous)
        link->previous->next = link->next;
    else if (link->next)
        firstLinks()[link->key] = link->next;
    else
        firstLinks().erase(link->key);
    link->key = nullptr;
    link->previous = link->next = nullptr;
}

void HandleRegistry::ended(const void* key)
{
    auto& links = firstLinks();
    for (auto first = links.find(key); first != links.end(); first = links.find(key)) {
        LifeLink* link = first->second;
        unlink(link);
        link->ended(link);
    }
}

void HandleRegistry::objectEnded(const KorvBase* object)
{
    ended(object);
}

} // namespace Korvid::Script
