/*
 * Lays out a name field and two buttons at fixed positions in a small window and wires no
 * listeners itself.
 */
#include "KorvUICreateFolderWindow.h"

#include "KorvUIButton.h"
#include "KorvUIImageButton.h"
#include "KorvUITextInput.h"

namespace Korvid {

CreateFolderWindow::CreateFolderWindow()
    : UIWindow("New folder name", 290, 80)
{
    closeButton->visible = false;
    closeButton->enabled = false;

    nameInput = new UITextInput(false, 270, 16);
    nameInput->setPosition(20, 34);
    addChild(nameInput);
    cancelButton = new UIButton("Cancel", 100, 23);
    cancelButton->setPosition(90, 68);
    addChild(cancelButton);
    okButton = new UIButton("OK", 100, 23);
    okButton->setPosition(200, 68);
    addChild(okButton);
}

CreateFolderWindow::~CreateFolderWindow()
{
    // Runs while the members still exist; they are destroyed only after this body.
    announceEnd();
}

} // namespace Korvid
