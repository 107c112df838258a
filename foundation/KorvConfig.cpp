/*
 * Keeps settings as separately allocated entries that the store owns, found by a linear search on
 * key and namespace. The accessors and loadConfig go through getEntry, which adds a missing entry,
 * so a mere read can grow the store. Saving turns each entry of one namespace into an XML element
 * with newElement, and loading reverses that with keyAndText. The isString flag decides whether an
 * entry's text or its number is written.
 */
#include "KorvConfig.h"

#include "KorvLogger.h"
#include "KorvXmlText.h"
#include "OSBasics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <tinyxml.h>

namespace Korvid {

namespace {

// The element of an entry whose key is no name or whose text the parser would not give back:
// both escaped in its attributes. Files of earlier builds have no attributes on entries.
constexpr char ESCAPED_ENTRY[] = "korventry";
constexpr char ESCAPED_KEY[] = "key";
constexpr char ESCAPED_TEXT[] = "text";

String savedText(const ConfigEntry& entry)
{
    return entry.isString ? entry.stringValue : String::NumberToString(entry.numberValue);
}

// The entry's element: named by its key holding its text where the two are kept as written, else
// an escaped entry.
TiXmlElement* newElement(const std::string& key, const std::string& text)
{
    // Key "volume" with text "7" becomes an element named volume; "max volume" has a space, so it
    // is no XML name and takes the escaped form.
    if (XmlText::isAsciiName(key) && XmlText::keptAsWritten(text, TextPlace::element)) {
        auto* element = new TiXmlElement(key);
        // LinkEndChild takes ownership of the text node; the caller must link the returned element
        // the same way or delete it.
        element->LinkEndChild(new TiXmlText(text));
        return element;
    }
    auto* element = new TiXmlElement(ESCAPED_ENTRY);
    element->SetAttribute(ESCAPED_KEY, XmlText::escapedBytes(key));
    element->SetAttribute(ESCAPED_TEXT, XmlText::escapedBytes(text));
    return element;
}

// The key and the text the element holds, as newElement wrote them.
std::pair<std::string, std::string> keyAndText(const TiXmlElement& element)
{
    // The attribute is tested too, because a key that is itself "korventry" can be saved as a
    // plain element of that name, with no attributes.
    const char* escapedKey = element.ValueStr() == ESCAPED_ENTRY ? element.Attribute(ESCAPED_KEY) : nullptr;
    if (escapedKey) {
        const char* escapedText = element.Attribute(ESCAPED_TEXT);
        return {XmlText::unescapedBytes(escapedKey), XmlText::unescapedBytes(escapedText ? escapedText : "")};
    }
    // GetText is null for an element without text, and a std::string cannot be built from null.
    const char* text = element.GetText();
    return {element.ValueStr(), text ? text : ""};
}

} // namespace

Config::~Config()
{
    for (ConfigEntry* entry : entries)
        delete entry;
}

ConfigEntry* Config::getEntry(const String& nameSpace, const String& key)
{
    for (ConfigEntry* entry : entries) {
        if (entry->key == key && entry->nameSpace == nameSpace)
            return entry;
    }
    // Entries live outside the vector, so pointers and references handed out stay valid as it
    // grows. One created by a read has isString false and is saved as the number 0.
    ConfigEntry* entry = new ConfigEntry;
    entry->key = key;
    entry->nameSpace = nameSpace;
    entries.push_back(entry);
    return entry;
}

String& Config::getStringValue(const String& nameSpace, const String& key)
{
    return getEntry(nameSpace, key)->stringValue;
}

double Config::getNumericValue(const String& nameSpace, const String& key)
{
    return getEntry(nameSpace, key)->numberValue;
}

void Config::setNumericValue(const String& nameSpace, const String& key, double value)
{
    ConfigEntry* entry = getEntry(nameSpace, key);
    entry->numberValue = value;
    entry->isString = false;
}

void Config::setStringValue(const String& nameSpace, const String& key, const String& value)
{
    ConfigEntry* entry = getEntry(nameSpace, key);
    entry->stringValue = value;
    entry->isString = true;
}

bool Config::loadConfig(const String& nameSpace, const String& fileName)
{
    Logger::log("Loading config: %s\n", fileName.c_str());
    XmlDocument document;
    if (!OSBasics::loadXMLDocument(document, fileName)) {
        Logger::log("Error loading config file...\n");
        Logger::log("Error: %s\n", document.errorDescription());
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return true;
    // Loading merges: entries the file does not name stay, and the last of repeated keys wins.
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const auto [key, text] = keyAndText(*element);
        ConfigEntry* entry = getEntry(nameSpace, key);
        entry->stringValue = text;
        // atof takes a leading number, so "12px" gives 12 and "on" gives 0.
        entry->numberValue = std::atof(entry->stringValue.c_str());
        entry->isString = true;
    }
    return true;
}

bool Config::saveConfig(const String& nameSpace, const String& fileName)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("KorvConfig");
    document.LinkEndChild(root);
    for (const ConfigEntry* entry : entries) {
        if (entry->nameSpace != nameSpace)
            continue;
        root->LinkEndChild(newElement(entry->key.getSTLString(), savedText(*entry).getSTLString()));
    }
    if (!OSBasics::saveXMLDocument(document, fileName)) {
        // No call that may change errno belongs between the failed save and this line.
        Logger::logForGame("Error saving config file: %s: %s\n", fileName.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Korvid
