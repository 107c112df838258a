/*
 * Gathers bound classes and transfer entries in two function-local lists, built on first use so
 * that static initialisers in any translation unit may add to them.
 */
#include "KorvBoundClasses.h"

namespace Korvid::Script {

namespace {

std::vector<const ScriptClass*>& classes()
{
    static std::vector<const ScriptClass*> listed;
    return listed;
}

std::vector<EntryTransfer>& transfers()
{
    static std::vector<EntryTransfer> listed;
    return listed;
}

} // namespace

bool listBoundClass(const ScriptClass* scriptClass)
{
    classes().push_back(scriptClass);
    // Returning a value lets boundClassListed make this call as its initialiser.
    return true;
}

bool listTransfer(const EntryTransfer& transfer)
{
    transfers().push_back(transfer);
    return true;
}

const std::vector<const ScriptClass*>& boundClasses()
{
    return classes();
}

const std::vector<EntryTransfer>& entryTransfers()
{
    return transfers();
}

} // namespace Korvid::Script
