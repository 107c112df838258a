#pragma once

#include "KorvUIWindow.h"

namespace Korvid {

class UIButton;
class UITextInput;

// The small window in which a file dialog asks for a new folder's name. Its buttons do
// nothing by themselves: the dialog listens to them. It has no close button.
class CreateFolderWindow : public UIWindow {
public:
    CreateFolderWindow();
    ~CreateFolderWindow() override;

    WatchedOwned<UIButton> okButton;
    WatchedOwned<UIButton> cancelButton;
    WatchedOwned<UITextInput> nameInput;
};

} // namespace Korvid
