/*
 * Stores a label and a caller's pointer for one combo box entry.
 */
#include "KorvUIComboBoxItem.h"

#include <utility>

namespace Korvid {

UIComboBoxItem::UIComboBoxItem(String label, void* data)
    : data(data)
    , label(std::move(label))
{
}

} // namespace Korvid
