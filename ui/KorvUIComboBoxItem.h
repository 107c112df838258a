#pragma once

#include "KorvString.h"

namespace Korvid {

// One entry of a combo box: the text shown and the caller's data, which the combo box
// only stores.
class UIComboBoxItem {
public:
    UIComboBoxItem(String label, void* data);
    virtual ~UIComboBoxItem() = default;

    void* data;
    String label;
};

} // namespace Korvid
