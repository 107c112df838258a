#pragma once

#include "KorvColor.h"
#include "KorvString.h"

namespace Korvid {

// The insets of a nine-slice skin, in theme units.
struct UISkinInsets {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
};

// The widget theme: the keys of the namespace "Korvid" in the hub's configuration store.
// Widgets read their looks once, in their constructors. A missing key reads as 0 or the
// empty text and joins the store with those values; nothing has a default in code.
class UITheme {
public:
    UITheme() = delete;

    static constexpr const char* NAMESPACE = "Korvid";

    static double number(const String& key);
    static String text(const String& key);
    // The number truncated toward zero to whole pixels (13.7 gives 13, -2.5 gives -2).
    static int fontSize(const String& key);
    // Hexadecimal text RRGGBBAA (leading blanks and "0x" allowed); missing or empty text
    // gives transparent black.
    static Color color(const String& key);
    // The numbers of the keys prefix + "T", "R", "B" and "L", read in that order.
    static UISkinInsets skinInsets(const String& prefix);
};

} // namespace Korvid
