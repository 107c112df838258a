/*
 * Tells the binding templates what each widget class is to scripts: its name, its script base and
 * who may delete its objects. The facts sit in specialisations of ScriptClassOf, picked by C++
 * type at compile time, so a row that mentions just UIBox can find them. Base links a class to the
 * next one up, for instance UIHScrollBar to UIScrollBar and that to ScreenEntity. UIEvent,
 * UITreeEvent and UIComboBoxItem pair OwnHandle with Deleted; the others pair AnyHandle with
 * DeletedUnlessListed. A specialisation has to be visible before a template first uses it, and
 * UIRows.h sees to that by including this header.
 */
#pragma once

#include "KorvcoreClasses.h"

// The classes of the module UI as scripts know them, with their script bases. The syntax
// highlighter interface has no handle table and nothing hands one out, so the one entry
// taking it refuses every handle a script can hold.
namespace Korvid {

// Declarations are enough here, since the classes serve as template arguments and Base aliases; a
// file that binds members includes the full class headers itself.
class UIBox;
class UIButton;
class UICheckBox;
class UIColorBox;
class UIColorPicker;
class UIComboBox;
class UIComboBoxItem;
class UIElement;
class UIEvent;
class UIGlobalMenu;
class UIHScrollBar;
class UIHSizer;
class UIHSlider;
class UIImageButton;
class UIMenu;
class UIMenuItem;
class UIScrollBar;
class UIScrollContainer;
class UITextInput;
class UITextInputSyntaxHighlighter;
class UITree;
class UITreeContainer;
class UITreeEvent;
class UIVScrollBar;
class UIVSizer;
class UIWindow;

namespace Script {

// The common script base of the buttons, slider, sizers and text input among others. UIBox,
// UIWindow, UITree, UIGlobalMenu and the scroll bars bypass it and start from ScreenEntity.
template <>
struct ScriptClassOf<UIElement> {
    // The class part of the registry key "<module>.<class>", here UI.UIElement. Row names such as
    // UIElement_Resize are spelled out separately, so a rename has to be made in both places.
    static constexpr char name[] = "UIElement";
    using Base = ScreenEntity;
    // delete_UIElement deletes the object whichever handle it is given. Under OwnHandle, a handle
    // that is not the script's own would merely let go.
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    // An element that some holder lists outlives the script variable that made it; one that no
    // holder lists goes when that handle is collected.
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Events use the stricter pair of ownership words: the handle the script owns decides when the
// object ends.
template <>
struct ScriptClassOf<UIEvent> {
    static constexpr char name[] = "UIEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    // No holder is asked, unlike with DeletedUnlessListed: collecting the script's own handle ends
    // the event.
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Not a UIElement to scripts, so it takes nothing from that base and brings its own resizeBox.
template <>
struct ScriptClassOf<UIBox> {
    static constexpr char name[] = "UIBox";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIButton> {
    static constexpr char name[] = "UIButton";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UICheckBox> {
    static constexpr char name[] = "UICheckBox";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIImageButton> {
    static constexpr char name[] = "UIImageButton";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Also the script base of UIColorPicker. The ownership words are not inherited through Base, so
// changing them here leaves the picker's as they are.
template <>
struct ScriptClassOf<UIWindow> {
    static constexpr char name[] = "UIWindow";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// The scroll bars' shared base, which has no handle table: its entries are the bars' own.
template <>
struct ScriptClassOf<UIScrollBar> {
    static constexpr char name[] = "UIScrollBar";
    using Base = ScreenEntity;
    // No UIScrollBar handle uses these words, but make_class_library prints them in the ownership
    // table, where this class is listed as the base of the two bars.
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// One level deeper than UIScrollBar, so the generated class library lists the shared base first
// and this bar after it.
template <>
struct ScriptClassOf<UIHScrollBar> {
    static constexpr char name[] = "UIHScrollBar";
    using Base = UIScrollBar;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Leads to the same UIScrollBar as the horizontal bar; the generated declarations still name that
// base once.
template <>
struct ScriptClassOf<UIVScrollBar> {
    static constexpr char name[] = "UIVScrollBar";
    using Base = UIScrollBar;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIScrollContainer> {
    static constexpr char name[] = "UIScrollContainer";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIHSlider> {
    static constexpr char name[] = "UIHSlider";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIHSizer> {
    static constexpr char name[] = "UIHSizer";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIVSizer> {
    static constexpr char name[] = "UIVSizer";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Scripts reach showWindow and hideWindow through UIWindow, so colorPickerRows has no rows for
// them.
template <>
struct ScriptClassOf<UIColorPicker> {
    static constexpr char name[] = "UIColorPicker";
    using Base = UIWindow;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIColorBox> {
    static constexpr char name[] = "UIColorBox";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIComboBox> {
    static constexpr char name[] = "UIComboBox";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Base void ends the chain at once: an item has no script base and so gets none of ScreenEntity's
// members.
template <>
struct ScriptClassOf<UIComboBoxItem> {
    static constexpr char name[] = "UIComboBoxItem";
    using Base = void;
    // Deleting through a handle that is not the script's own leaves the item to whoever owns it.
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<UITextInput> {
    static constexpr char name[] = "UITextInput";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UITextInputSyntaxHighlighter> {
    static constexpr char name[] = "UITextInputSyntaxHighlighter";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// To scripts a tree node is a ScreenEntity but not a UIElement, whereas the UITreeContainer below
// is both.
template <>
struct ScriptClassOf<UITree> {
    static constexpr char name[] = "UITree";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UITreeContainer> {
    static constexpr char name[] = "UITreeContainer";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Derives from Event directly and not from UIEvent, so to scripts the two event classes are
// siblings.
template <>
struct ScriptClassOf<UITreeEvent> {
    static constexpr char name[] = "UITreeEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<UIMenuItem> {
    static constexpr char name[] = "UIMenuItem";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIMenu> {
    static constexpr char name[] = "UIMenu";
    using Base = UIElement;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<UIGlobalMenu> {
    static constexpr char name[] = "UIGlobalMenu";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

} // namespace Script

} // namespace Korvid
