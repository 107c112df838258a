/*
 * Looks up widget settings in the configuration store that CoreServices holds, where number and
 * text make the lookups and the other readers convert their results, so each call reads the store
 * afresh.
 */
#include "KorvUITheme.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"

#include <cmath>
#include <limits>

namespace Korvid {

namespace {

Config* store()
{
    return CoreServices::getInstance()->getConfig();
}

} // namespace

double UITheme::number(const String& key)
{
    return store()->getNumericValue(NAMESPACE, key);
}

String UITheme::text(const String& key)
{
    return store()->getStringValue(NAMESPACE, key);
}

int UITheme::fontSize(const String& key)
{
    // Truncation comes before the range check, so 2147483647.5 becomes 2147483647 and still
    // passes.
    const double size = std::trunc(number(key));
    // A size beyond the int range (or not a number) would make the conversion undefined.
    if (!(std::fabs(size) <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(size);
}

Color UITheme::color(const String& key)
{
    Color color;
    color.setColorHexFromString(text(key));
    return color;
}

UISkinInsets UITheme::skinInsets(const String& prefix)
{
    UISkinInsets insets;
    insets.top = number(prefix + "T");
    insets.right = number(prefix + "R");
    insets.bottom = number(prefix + "B");
    insets.left = number(prefix + "L");
    return insets;
}

} // namespace Korvid
