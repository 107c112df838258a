#include "KorvConfig.h"

#include "KorvLogger.h"
#include "OSBasics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

namespace Korvid {

namespace {

String savedText(const ConfigEntry& entry)
{
    return entry.isString ? entry.stringValue : String::NumberToString(entry.numberValue);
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

bool Config::loadConfig(const String& nameSpace, const FileName& fileName)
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
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const char* text = element->GetText();
        ConfigEntry* entry = getEntry(nameSpace, element->Value());
        entry->stringValue = text ? text : "";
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
        TiXmlElement* element = new TiXmlElement(entry->key.c_str());
        element->LinkEndChild(new TiXmlText(savedText(*entry).c_str()));
        root->LinkEndChild(element);
    }
    if (!OSBasics::saveXMLDocument(document, fileName)) {
        Logger::logForGame("Error saving config file: %s: %s\n", fileName.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Korvid
