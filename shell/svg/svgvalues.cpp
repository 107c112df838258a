/*
 * Converts TinyXML attributes and nodes into numbers, text and colours. A missing attribute
 * becomes false or empty text here, so callers need no null check of their own.
 */
#include "svgvalues.h"

#include <cstdlib>

#include <tinyxml.h>

using Korvid::Color;
using Korvid::String;

bool leadingNumber(const char* text, double* value)
{
    char* end = nullptr;
    const double converted = std::strtod(text, &end);
    // strtod leaves end at the start when nothing converts; for "12px" it stops at the p and gives
    // 12.
    if (end == text)
        return false;
    *value = converted;
    return true;
}

bool numberAttribute(const TiXmlElement* element, const char* name, double* value)
{
    const char* text = element->Attribute(name);
    return text && leadingNumber(text, value);
}

String textAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? String(text) : String();
}

Color colorFrom(const String& text, bool* ok)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    *ok = end != text.c_str();
    if (!*ok)
        return Color();
    // ff8000 splits into 255, 128 and 0. The mask on the red part drops digits above the sixth.
    return Color(
        static_cast<int>(value >> 16 & 255), static_cast<int>(value >> 8 & 255), static_cast<int>(value & 255), 255);
}

String extract_text(const TiXmlNode* node)
{
    if (!node)
        return String();
    if (node->ToText())
        return String(node->Value());
    String text;
    if (node->ToElement()) {
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            text += extract_text(child);
    }
    return text;
}
