#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"

namespace Korvid {

// One entry of a combo box: the text shown and the caller's data, which the combo box
// only stores. The combo box owns its items.
class UIComboBoxItem : public ObjectLife {
public:
    UIComboBoxItem(String label, void* data);
    virtual ~UIComboBoxItem() = default;

    void* data;
    String label;
};

} // namespace Korvid
