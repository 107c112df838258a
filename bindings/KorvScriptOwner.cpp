/*
 * Maps each ownership enumerator to a string literal spelled like it, so callers get static text
 * they need not free.
 */
#include "KorvScriptOwner.h"

namespace Korvid::Script {

const char* nameOf(DeletedThrough deletedThrough)
{
    switch (deletedThrough) {
    case DeletedThrough::OwnHandle:
        return "OwnHandle";
    case DeletedThrough::AnyHandle:
        return "AnyHandle";
    }
    // Only a value outside the enumerators gets here.
    return "?";
}

const char* nameOf(WhenCollected whenCollected)
{
    switch (whenCollected) {
    case WhenCollected::Deleted:
        return "Deleted";
    case WhenCollected::Kept:
        return "Kept";
    case WhenCollected::DeletedUnlessListed:
        return "DeletedUnlessListed";
    }
    return "?";
}

} // namespace Korvid::Script
