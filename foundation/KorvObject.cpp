#include "KorvObject.h"

#include "KorvBinaryObjects.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "OSBasics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace Korvid {

namespace {

struct TypeWord {
    const char* word;
    int32_t type;
};

constexpr TypeWord TYPE_WORDS[] = {
    {"korvfloat", ENTRY_NUMBER},
    {"korvint", ENTRY_INT},
    {"korvbool", ENTRY_BOOL},
    {"korvarray", ENTRY_ARRAY},
    {"korvstring", ENTRY_STRING},
    {"korvcontainer", ENTRY_CONTAINER},
};

int32_t clampToInt32(long value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A leading decimal integer, as a formatted scan reads it.
bool scanInt(const char* text, int32_t& value)
{
    char* end = nullptr;
    long scanned = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    value = clampToInt32(scanned);
    return true;
}

// A leading double, as a formatted scan reads it.
bool scanDouble(const char* text, double& value)
{
    char* end = nullptr;
    double scanned = std::strtod(text, &end);
    if (end == text)
        return false;
    value = scanned;
    return true;
}

bool isScalar(int32_t type)
{
    return type == ENTRY_NUMBER || type == ENTRY_INT || type == ENTRY_BOOL || type == ENTRY_STRING;
}

// The entry's own value as element text or attribute value; false when it has none.
bool valueText(const ObjectEntry& entry, String& text)
{
    switch (entry.type) {
    case ENTRY_BOOL:
        text = entry.boolVal ? "true" : "false";
        return true;
    case ENTRY_INT:
        text = String::IntToString(entry.intVal);
        return true;
    case ENTRY_NUMBER: {
        char formatted[32];
        std::snprintf(formatted, sizeof formatted, "%g", entry.NumberVal);
        text = formatted;
        return true;
    }
    case ENTRY_STRING:
        text = entry.stringVal;
        return true;
    default:
        return false;
    }
}

void setBool(ObjectEntry& entry, bool value)
{
    entry.type = ENTRY_BOOL;
    entry.boolVal = value;
}

// An attribute's value takes the most specific type it reads as.
void classifyAttributeValue(ObjectEntry& entry, const char* value)
{
    entry.type = ENTRY_STRING;
    entry.stringVal = value;
    int32_t whole = 0;
    double number = 0.0;
    if (entry.stringVal.find(".") == String::npos && scanInt(value, whole)) {
        entry.type = ENTRY_INT;
        entry.intVal = whole;
        entry.NumberVal = whole;
    } else if (scanDouble(value, number)) {
        entry.type = ENTRY_NUMBER;
        entry.setNumber(number);
    }
    if (entry.stringVal == "true" || entry.stringVal == "false") {
        setBool(entry, entry.stringVal == "true");
        entry.intVal = entry.boolVal ? 1 : 0;
        entry.NumberVal = entry.intVal;
    }
}

// Element text takes a numeric type only when the whole text is that number.
void classifyElementText(ObjectEntry& entry, const char* text)
{
    entry.stringVal = text;
    entry.type = ENTRY_STRING;
    char* end = nullptr;
    entry.intVal = clampToInt32(std::strtol(text, &end, 10));
    if (*end == '\0') {
        entry.type = ENTRY_INT;
        entry.NumberVal = entry.intVal;
        entry.boolVal = entry.intVal != 0;
    } else {
        entry.setNumber(std::strtod(text, &end));
        entry.boolVal = entry.NumberVal != 0;
        if (*end == '\0')
            entry.type = ENTRY_NUMBER;
    }
    if (entry.stringVal == "true" || entry.stringVal == "false")
        setBool(entry, entry.stringVal == "true");
}

void readAttributes(const TiXmlElement* element, ObjectEntry* entry)
{
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        ObjectEntry* child = new ObjectEntry;
        classifyAttributeValue(*child, attribute->Value());
        child->setTypedName(attribute->Name());
        entry->children.push_back(child);
    }
}

// The levels of the tree under and including `top`, walked without recursion.
// `children(node, visit)` calls `visit` with each child of the node and answers how
// many levels the node adds below itself besides its children.
template <typename Node, typename Children>
int32_t deepestLevel(const Node* top, Children children)
{
    int32_t deepest = 0;
    std::vector<std::pair<const Node*, int32_t>> pending{{top, 1}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        auto visit = [&pending, level = level](const Node* child) { pending.emplace_back(child, level + 1); };
        deepest = std::max(deepest, level + children(node, visit));
    }
    return deepest;
}

// The depth of the tree the element reads into: its attributes are a level of entries.
int32_t entryDepthOf(const TiXmlElement* top)
{
    return deepestLevel(top, [](const TiXmlElement* element, auto visit) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            visit(child);
        return element->FirstAttribute() ? 1 : 0;
    });
}

const TiXmlText* elementText(const TiXmlElement* element)
{
    const TiXmlNode* first = element->FirstChild();
    return first ? first->ToText() : nullptr;
}

} // namespace

ObjectEntry::~ObjectEntry() = default;

ObjectEntry* ObjectEntry::addChild(ObjectEntry* entry)
{
    children.push_back(entry);
    length = static_cast<int32_t>(children.size());
    return entry;
}

ObjectEntry* ObjectEntry::addChild(const String& name, const String& value)
{
    ObjectEntry* entry = new ObjectEntry;
    entry->type = ENTRY_STRING;
    entry->name = name;
    entry->stringVal = value;
    return addChild(entry);
}

ObjectEntry* ObjectEntry::addChild(const String& name, int value)
{
    ObjectEntry* entry = new ObjectEntry;
    entry->type = ENTRY_INT;
    entry->name = name;
    entry->intVal = value;
    return addChild(entry);
}

ObjectEntry* ObjectEntry::operator[](const String& name) const
{
    for (ObjectEntry* child : children) {
        if (child->name == name)
            return child;
    }
    return nullptr;
}

String ObjectEntry::getTypedName() const
{
    String shownName = name.size() == 0 ? String("nil") : name;
    if (type == ENTRY_ARRAY)
        return "korvarray:" + shownName;
    if (type == ENTRY_STRING && stringVal.size() == 0)
        return "korvstring:" + shownName;
    return shownName;
}

void ObjectEntry::setTypedName(const String& typedName)
{
    size_t colon = typedName.find(":");
    if (colon == String::npos) {
        name = typedName;
    } else {
        String word = typedName.substr(0, colon);
        name = typedName.substr(colon + 1);
        for (const TypeWord& known : TYPE_WORDS) {
            if (word == known.word)
                type = known.type;
        }
    }
    if (name == "nil")
        name = "";
}

void ObjectEntry::setNumber(double value)
{
    NumberVal = value;
    if (std::isnan(value))
        intVal = 0;
    else if (value >= 2147483648.0)
        intVal = std::numeric_limits<int32_t>::max();
    else if (value <= -2147483649.0)
        intVal = std::numeric_limits<int32_t>::min();
    else
        intVal = static_cast<int32_t>(value);
}

void ObjectEntry::Clear()
{
    // A worklist rather than recursion, so a deep tree cannot exhaust the stack.
    std::vector<ObjectEntry*> pending;
    pending.swap(children);
    length = 0;
    while (!pending.empty()) {
        ObjectEntry* entry = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), entry->children.begin(), entry->children.end());
        entry->children.clear();
        delete entry;
    }
}

int32_t ObjectEntry::depth() const
{
    return deepestLevel(this, [](const ObjectEntry* entry, auto visit) {
        for (const ObjectEntry* child : entry->children)
            visit(child);
        return 0;
    });
}

bool Object::loadFromXML(const String& fileName)
{
    XmlDocument document;
    return loadFromXMLDocument(
        document, OSBasics::loadXMLDocument(document, fileName), "file: " + fileName.getSTLString());
}

bool Object::loadFromXMLString(const String& text, const String& source)
{
    if (text.size() < 2)
        return false;
    XmlDocument document;
    bool parsed = OSBasics::parseXMLText(document, text.getSTLString(), TIXML_ENCODING_UTF8);
    return loadFromXMLDocument(document, parsed, source.size() == 0 ? "string" : "file: " + source.getSTLString());
}

bool Object::loadFromXMLDocument(const XmlDocument& document, bool parsed, const std::string& source)
{
    if (!parsed) {
        Logger::log("Error loading xml %s: %s\n", source.c_str(), OSBasics::xmlErrorText(document).c_str());
        return false;
    }
    const TiXmlElement* element = document.RootElement();
    if (!element)
        return false;
    if (entryDepthOf(element) > MAX_DEPTH) {
        Logger::log("Error loading xml %s: entries nested deeper than %d levels\n", source.c_str(), MAX_DEPTH);
        return false;
    }
    createFromXMLElement(element, &root);
    return true;
}

bool Object::saveToXML(const String& fileName) const
{
    if (root.depth() > MAX_DEPTH) {
        Logger::logForGame(
            "Error saving xml file: %s: entries nested deeper than %d levels\n", fileName.c_str(), MAX_DEPTH);
        return false;
    }
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    document.LinkEndChild(createElementFromObjectEntry(&root));
    if (!OSBasics::saveXMLDocument(document, fileName)) {
        Logger::logForGame("Error saving xml file: %s: %s\n", fileName.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

TiXmlElement* Object::createElementFromObjectEntry(const ObjectEntry* entry) const
{
    TiXmlElement* element = new TiXmlElement(entry->getTypedName().c_str());
    String text;
    if (valueText(*entry, text))
        element->LinkEndChild(new TiXmlText(text.c_str()));
    for (const ObjectEntry* child : entry->children) {
        bool asAttribute = child->children.empty() && entry->type != ENTRY_ARRAY && isScalar(child->type);
        if (asAttribute && valueText(*child, text))
            element->SetAttribute(child->getTypedName().c_str(), text.c_str());
        else
            element->LinkEndChild(createElementFromObjectEntry(child));
    }
    return element;
}

void Object::createFromXMLElement(const TiXmlElement* element, ObjectEntry* entry) const
{
    entry->type = ENTRY_CONTAINER;
    readAttributes(element, entry);
    if (const TiXmlText* text = elementText(element)) {
        classifyElementText(*entry, text->Value());
    } else {
        String previousName;
        int32_t elementCount = 0;
        for (const TiXmlElement* childElement = element->FirstChildElement(); childElement;
             childElement = childElement->NextSiblingElement()) {
            ObjectEntry* child = new ObjectEntry;
            createFromXMLElement(childElement, child);
            entry->children.push_back(child);
            if (child->name == previousName)
                entry->type = ENTRY_ARRAY;
            previousName = child->name;
            ++elementCount;
        }
        entry->length = elementCount;
    }
    entry->setTypedName(element->Value());
}

bool Object::loadFromBinary(const String& fileName)
{
    BinaryObjectReader reader(fileName, this);
    return reader.success;
}

bool Object::saveToBinary(const String& fileName)
{
    BinaryObjectWriter writer(this);
    return writer.writeToFile(fileName);
}

} // namespace Korvid
