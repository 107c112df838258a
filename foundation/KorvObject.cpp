#include "KorvObject.h"

#include "KorvBinaryObjects.h"
#include "KorvEntryText.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvXmlNamespaces.h"
#include "KorvXmlTextCheck.h"
#include "KorvXmlTreeParts.h"
#include "OSBasics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace Korvid {

namespace {

// Reads the name of an attribute or element into the entry, with what its type word says.
void readTypedNameAndValue(ObjectEntry& entry, const char* typedName)
{
    EntryText::applyTypeWord(entry, EntryText::readTypedName(entry, typedName));
}

// Whether the attribute is an entry, not the declaration of a prefix.
bool isEntry(const TiXmlAttribute* attribute)
{
    return !XmlNamespaces::isDeclaration(attribute->NameTStr());
}

bool holdsEntryAttributes(const TiXmlElement* element)
{
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (isEntry(attribute))
            return true;
    }
    return false;
}

void readAttributes(const TiXmlElement* element, ObjectEntry* entry)
{
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (!isEntry(attribute))
            continue;
        ObjectEntry* child = new ObjectEntry;
        EntryText::read(*child, attribute->Value(), TextPlace::attribute);
        readTypedNameAndValue(*child, attribute->Name());
        entry->children.push_back(child);
    }
}

// The attributes an element has taken: the parser's extra work for the next one stays within
// what the XML check allows each piece.
class AttributeBudget {
public:
    bool admits(size_t nameLength)
    {
        if (nameLengths.size() >= XmlTextCheck::WORK_PER_PIECE)
            return false;
        const size_t sameLength = static_cast<size_t>(std::count(nameLengths.begin(), nameLengths.end(), nameLength));
        if (XmlTextCheck::attributeWork(nameLengths.size(), sameLength, nameLength) > XmlTextCheck::WORK_PER_PIECE)
            return false;
        nameLengths.push_back(nameLength);
        return true;
    }

private:
    std::vector<size_t> nameLengths;
};

// An element at the deepest level and its text cost the parser within what the check allows a
// piece.
static_assert(XmlTextCheck::nodeWork(XmlTreeParts::DEEPEST_LEVEL + 1) <= XmlTextCheck::WORK_PER_PIECE);

// Writes a tree's elements, each table that would stand below the deepest level as a part (see
// XmlTreeParts).
class ElementWriter {
public:
    std::unique_ptr<TiXmlElement> newElement(const ObjectEntry& entry, NamePlace place, int level);

    // The parts written, in their places after the root's element.
    std::vector<std::unique_ptr<TiXmlElement>> parts;
    // The prefixes of the names written.
    XmlNamespaces namespaces;

private:
    void writeChildren(TiXmlElement& element, const ObjectEntry& entry, int level);
    std::unique_ptr<TiXmlElement> newPart(const ObjectEntry& entry, NamePlace place);
};

std::unique_ptr<TiXmlElement> ElementWriter::newElement(const ObjectEntry& entry, NamePlace place, int level)
{
    std::string text;
    const char* typeWord = nullptr;
    const bool scalar = EntryText::write(entry, TextPlace::element, text, typeWord);
    if (!scalar && !entry.children.empty() && level >= XmlTreeParts::DEEPEST_LEVEL)
        return newPart(entry, place);
    auto element = std::make_unique<TiXmlElement>(EntryText::typedName(entry, typeWord, place));
    namespaces.note(element->ValueStr());
    if (!text.empty())
        element->LinkEndChild(new TiXmlText(text));
    if (!scalar)
        writeChildren(*element, entry, level);
    return element;
}

// Writes the children of a container or an array into its element: a container's scalars as
// attributes while the budget admits them, everything else as elements in order.
void ElementWriter::writeChildren(TiXmlElement& element, const ObjectEntry& entry, int level)
{
    const bool inArray = entry.type == ENTRY_ARRAY;
    const NamePlace place = inArray ? NamePlace::inArray : NamePlace::inContainer;
    AttributeBudget budget;
    std::string text;
    const char* typeWord = nullptr;
    for (const ObjectEntry* child : entry.children) {
        if (!inArray && EntryText::write(*child, TextPlace::attribute, text, typeWord)) {
            const std::string name = EntryText::typedName(*child, typeWord, place);
            if (budget.admits(name.size())) {
                namespaces.note(name);
                element.SetAttribute(name, text);
                continue;
            }
        }
        element.LinkEndChild(newElement(*child, place, level + 1).release());
    }
}

// The entry's element as a part beside the root's, and the empty element naming it.
std::unique_ptr<TiXmlElement> ElementWriter::newPart(const ObjectEntry& entry, NamePlace place)
{
    const size_t index = parts.size();
    parts.emplace_back();
    std::unique_ptr<TiXmlElement> part = newElement(entry, place, XmlTreeParts::ROOT_LEVEL);
    parts[index] = std::move(part);
    // The root's element stands before the parts.
    auto reference = std::make_unique<TiXmlElement>(XmlTreeParts::referenceName(index + 1));
    namespaces.note(reference->ValueStr());
    return reference;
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

// The depth of the tree the root reads into, each part in the place of the element naming it
// (see XmlTreeParts): its attributes are a level of entries. 0 when an element names a part the
// document lacks or one named before.
int32_t entryDepthOf(XmlTreeParts& parts)
{
    bool whole = true;
    const int32_t depth = deepestLevel(parts.root(), [&parts, &whole](const TiXmlElement* element, auto visit) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const TiXmlElement* read = parts.take(child);
            whole = whole && read;
            if (read)
                visit(read);
        }
        return holdsEntryAttributes(element) ? 1 : 0;
    });
    return whole ? depth : 0;
}

const TiXmlText* elementText(const TiXmlElement* element)
{
    const TiXmlNode* first = element->FirstChild();
    return first ? first->ToText() : nullptr;
}

// Reads the element into the entry, each part in the place of the element naming it.
void readElement(const XmlTreeParts& parts, const TiXmlElement* element, ObjectEntry* entry)
{
    entry->type = ENTRY_CONTAINER;
    readAttributes(element, entry);
    if (const TiXmlText* text = elementText(element)) {
        EntryText::read(*entry, text->Value(), TextPlace::element);
    } else {
        // A child named as the one before makes an array, the first one when it has no name;
        // keys never repeat.
        String previousName;
        EntryKey previousKey = EntryKey::nameOrPosition;
        int32_t elementCount = 0;
        for (const TiXmlElement* childElement = element->FirstChildElement(); childElement;
             childElement = childElement->NextSiblingElement()) {
            ObjectEntry* child = new ObjectEntry;
            readElement(parts, parts.taken(childElement), child);
            entry->children.push_back(child);
            if (child->name == previousName && child->key == previousKey)
                entry->type = ENTRY_ARRAY;
            previousName = child->name;
            previousKey = child->key;
            ++elementCount;
        }
        entry->length = elementCount;
    }
    readTypedNameAndValue(*entry, element->Value());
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
    std::string text;
    const char* typeWord = nullptr;
    EntryText::write(*this, TextPlace::element, text, typeWord);
    return EntryText::typedName(*this, typeWord, NamePlace::alone);
}

void ObjectEntry::setTypedName(const String& typedName)
{
    EntryText::readTypedName(*this, typedName.getSTLString());
}

void ObjectEntry::setNumber(double value)
{
    NumberVal = value;
    intVal = wholePart(value);
}

int32_t ObjectEntry::wholePart(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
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
    XmlTreeParts parts(document);
    const TiXmlElement* element = parts.root();
    if (!element)
        return false;
    const int32_t depth = entryDepthOf(parts);
    if (depth == 0) {
        Logger::log("Error loading xml %s: an element names a part of the tree that the file lacks or another "
                    "element names\n",
            source.c_str());
        return false;
    }
    if (depth > MAX_DEPTH) {
        Logger::log("Error loading xml %s: entries nested deeper than %d levels\n", source.c_str(), MAX_DEPTH);
        return false;
    }
    readElement(parts, element, &root);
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
    writeElements(document);
    if (!OSBasics::saveXMLDocument(document, fileName)) {
        Logger::logForGame("Error saving xml file: %s: %s\n", fileName.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void Object::writeElements(TiXmlDocument& document) const
{
    ElementWriter writer;
    std::unique_ptr<TiXmlElement> rootElement = writer.newElement(root, NamePlace::alone, XmlTreeParts::ROOT_LEVEL);
    TiXmlElement& top = XmlTreeParts::lay(document, std::move(rootElement), std::move(writer.parts));
    // Beside the attributes the budget admitted, the few declarations cost the parser work well
    // within the check's allowance for any text.
    writer.namespaces.note(top.ValueStr());
    writer.namespaces.declareOn(top);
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
