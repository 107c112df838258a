#include "KorvScriptClass.h"

#include <cxxabi.h>

#include <typeindex>
#include <unordered_map>

namespace Korvid::Script {

namespace {

using ClassMap = std::unordered_map<std::type_index, const ScriptClass*>;

// Registered classes by C++ type. Touched on the main thread only, like all script work.
ClassMap& registeredClasses()
{
    static ClassMap classes;
    return classes;
}

// Answers found for other types; cleared whenever a class is registered.
ClassMap& derivedAnswers()
{
    static ClassMap answers;
    return answers;
}

// Walks the base classes that the C++ runtime records for `type` until a registered one.
const ScriptClass* nearestRegistered(const std::type_info& type)
{
    auto registered = registeredClasses().find(type);
    if (registered != registeredClasses().end())
        return registered->second;
    auto& answers = derivedAnswers();
    auto found = answers.find(type);
    if (found != answers.end())
        return found->second;
    const ScriptClass* answer = nullptr;
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        answer = nearestRegistered(*single->__base_type);
    } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count && !answer; ++i)
            answer = nearestRegistered(*multiple->__base_info[i].__base_type);
    }
    answers.emplace(type, answer);
    return answer;
}

} // namespace

void registerScriptClass(const ScriptClass* scriptClass)
{
    for (const ScriptClass* c = scriptClass; c; c = c->parent)
        registeredClasses()[*c->type] = c;
    derivedAnswers().clear();
}

const ScriptClass* completeClassOf(const ScriptClass* scriptClass, void* word)
{
    if (!scriptClass->dynamicType || !word)
        return nullptr;
    return nearestRegistered(*scriptClass->dynamicType(word));
}

} // namespace Korvid::Script
