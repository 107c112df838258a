#pragma once

#include "KorvColor.h"
#include "KorvString.h"

class TiXmlElement;
class TiXmlNode;

// Reads the leading decimal number of the text the way strtod does (a unit after it
// is ignored); false, with the value untouched, when no character converts.
bool leadingNumber(const char* text, double* value);

// The leading number of the element's attribute; false when the attribute is absent
// or does not begin with a number.
bool numberAttribute(const TiXmlElement* element, const char* name, double* value);

// The attribute's text, or empty text when it is absent.
Korvid::String textAttribute(const TiXmlElement* element, const char* name);

// An opaque colour from hexadecimal text (rrggbb, no '#'); *ok tells whether any
// character converted. Nothing converted gives opaque white. Names are not known.
Korvid::Color colorFrom(const Korvid::String& text, bool* ok);

// The text of a node: a text node's value, an element's children's texts joined in
// document order, empty for anything else (null included).
Korvid::String extract_text(const TiXmlNode* node);
