/*
 * Binds the text input to Lua as one long table. Nearly all rows are plain method entries that
 * take the object first and then the member's own arguments. Two differ: findString carries
 * default values, and isNumberOrCharacter calls a function that needs no object.
 * getScrollContainer leads to UIScrollContainer, whose own entries are in UIContainers.cpp.
 */
#include "KorvColor.h"
#include "KorvScriptOwnership.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInput.h"
#include "KorvUITextInputSyntaxHighlighter.h"
#include "UIRows.h"

// The single- and multi-line text input.
namespace Korvid::UIModule {

using namespace Script;

namespace {

// Positions count from 0 and leave out the object, so findString requires just its first argument.
// findString(s) gets false for the second and the default given here for the third; findString(s,
// true) keeps the true and has the third filled in.
constexpr auto findDefaults = defaults(optional<1>(false), optional<2>(""));

} // namespace

// Row names repeat the member's exact spelling, capitals included, so Cut and Undo stand beside
// setText. useStrongHinting is the one field reached directly, through get and set; the rest goes
// through functions. Update, onKeyDown and onLoseFocus are entries as well, so a script can call
// them itself, outside any real input or focus change.
const luaL_Reg textInputRows[] = {
    {"UITextInput", construct<UITextInput, bool, double, double>},
    {"UITextInput_setText", method<&UITextInput::setText>},
    {"UITextInput_getText", method<&UITextInput::getText>},
    {"UITextInput_insertText", method<&UITextInput::insertText>},
    {"UITextInput_insertLine", method<&UITextInput::insertLine>},
    {"UITextInput_getLineText", method<&UITextInput::getLineText>},
    {"UITextInput_getSelectionText", method<&UITextInput::getSelectionText>},
    {"UITextInput_changedText", method<&UITextInput::changedText>},
    {"UITextInput_setSelection", method<&UITextInput::setSelection>},
    {"UITextInput_selectAll", method<&UITextInput::selectAll>},
    {"UITextInput_clearSelection", method<&UITextInput::clearSelection>},
    {"UITextInput_deleteSelection", method<&UITextInput::deleteSelection>},
    {"UITextInput_Cut", method<&UITextInput::Cut>},
    {"UITextInput_Copy", method<&UITextInput::Copy>},
    {"UITextInput_Paste", method<&UITextInput::Paste>},
    {"UITextInput_Undo", method<&UITextInput::Undo>},
    {"UITextInput_Redo", method<&UITextInput::Redo>},
    {"UITextInput_findString", method<&UITextInput::findString, findDefaults>},
    {"UITextInput_findNext", method<&UITextInput::findNext>},
    {"UITextInput_findPrevious", method<&UITextInput::findPrevious>},
    {"UITextInput_findCurrent", method<&UITextInput::findCurrent>},
    {"UITextInput_replaceAll", method<&UITextInput::replaceAll>},
    {"UITextInput_showLine", method<&UITextInput::showLine>},
    {"UITextInput_enableLineNumbers", method<&UITextInput::enableLineNumbers>},
    {"UITextInput_setTextColor", method<&UITextInput::setTextColor>},
    {"UITextInput_setLineNumberColor", method<&UITextInput::setLineNumberColor>},
    {"UITextInput_setSelectionColor", method<&UITextInput::setSelectionColor>},
    {"UITextInput_setCursorColor", method<&UITextInput::setCursorColor>},
    {"UITextInput_setBackgroundColor", method<&UITextInput::setBackgroundColor>},
    {"UITextInput_setNumberOnly", method<&UITextInput::setNumberOnly>},
    // A static member listed with the object: the handle at 1 is required and ignored.
    {"UITextInput_isNumberOrCharacter", functionOnObject<&UITextInput::isNumberOrCharacter>},
    {"UITextInput_setSyntaxHighlighter", method<&UITextInput::setSyntaxHighlighter>},
    {"UITextInput_applySyntaxFormatting", method<&UITextInput::applySyntaxFormatting>},
    {"UITextInput_checkBufferLines", method<&UITextInput::checkBufferLines>},
    {"UITextInput_getScrollContainer", method<&UITextInput::getScrollContainer>},
    {"UITextInput_Resize", method<&UITextInput::Resize>},
    {"UITextInput_Update", method<&UITextInput::Update>},
    {"UITextInput_onLoseFocus", method<&UITextInput::onLoseFocus>},
    {"UITextInput_onKeyDown", method<&UITextInput::onKeyDown>},
    {"UITextInput_get_useStrongHinting", get<&UITextInput::useStrongHinting>},
    {"UITextInput_set_useStrongHinting", set<&UITextInput::useStrongHinting>},
    {"delete_UITextInput", destroy<UITextInput>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
