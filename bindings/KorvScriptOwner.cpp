#include "KorvScriptOwner.h"

namespace Korvid::Script {

const char* ownerName(Owner owner)
{
    switch (owner) {
    case Owner::Script:
        return "Script";
    case Owner::Value:
        return "Value";
    case Owner::Element:
        return "Element";
    case Owner::KeptElement:
        return "KeptElement";
    case Owner::Managed:
        return "Managed";
    case Owner::KeptManaged:
        return "KeptManaged";
    case Owner::Holder:
        return "Holder";
    case Owner::HolderElseScript:
        return "HolderElseScript";
    case Owner::ScriptLeavingHolder:
        return "ScriptLeavingHolder";
    case Owner::Hub:
        return "Hub";
    }
    return "?";
}

const char* describeOwner(Owner owner)
{
    switch (owner) {
    case Owner::Script:
        return "the script: its own handle deletes it (delete or collection); a borrowed handle only lets go";
    case Owner::Value:
        return "a value the script always owns: results are copies of its own; a field handle is never deleted";
    case Owner::Element:
        return "the container it is an element of; one the script made is deleted by its handle";
    case Owner::KeptElement:
        return "the container it is an element of; one the script made lives until deleted or handed over";
    case Owner::Managed:
        return "the resource, material or font manager; one the script made is deleted by its handle";
    case Owner::KeptManaged:
        return "the resource or material manager; one the script made lives until deleted or handed over";
    case Owner::Holder:
        return "a holder that lists it: any handle deletes it; dropped, it goes with its holder or lives until deleted";
    case Owner::HolderElseScript:
        return "a holder that lists it: any handle deletes it; dropped, it goes with its holder or is deleted";
    case Owner::ScriptLeavingHolder:
        return "the script: any handle deletes it; dropped, it leaves its holder and is deleted";
    case Owner::Hub:
        return "the service hub: its own parts are never deleted through a handle; others are the script's";
    }
    return "?";
}

} // namespace Korvid::Script
