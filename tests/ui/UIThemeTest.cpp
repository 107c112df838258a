/*
 * Checks how theme values are read from the configuration store: colours, font sizes, skin insets,
 * and keys that are absent. Most tests first store a probe key in the theme's namespace with the
 * set() helper and then read it back through UITheme. The last test uses the default theme instead
 * and asks that each listed key has a value and that the images named there can be opened.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvUITheme.h"
#include "OSBasics.h"

#include <cstdlib>
#include <utility>

using namespace Korvid;

namespace {

class Theme : public KorvTest::WidgetTest {
protected:
    // Stores the text and also its number, so a probe key serves readers of either form. Text
    // without a leading number, such as "" or "zz", makes atof give 0.
    void set(const char* key, const char* text)
    {
        Config* config = CoreServices::getInstance()->getConfig();
        config->setStringValue(UITheme::NAMESPACE, key, text);
        config->getEntry(UITheme::NAMESPACE, key)->numberValue = std::atof(text);
    }
};

TEST_F(Theme, ColoursAreEightHexDigitsRedToAlpha)
{
    struct Case {
        const char* text;
        double r, g, b, a;
    };
    // The digits are read as one number, so short text fills up from the alpha end: "0xff" is
    // 000000ff, opaque black. In "ff8000ff" red is ff, or 1, green is 80, or 128 / 255, blue is 0
    // and alpha is 1. Leading spaces and either case of the 0x prefix are accepted, and text
    // without hex digits gives transparent black.
    const Case cases[] = {
        {"ff8000ff", 1, 128 / 255.0, 0, 1},
        {"0xff", 0, 0, 0, 1},
        {"  0X000000ff", 0, 0, 0, 1},
        {"", 0, 0, 0, 0},
        {"zz", 0, 0, 0, 0},
    };
    // All cases overwrite the same key, so each read must see the latest text and not an earlier
    // result.
    for (const Case& c : cases) {
        set("probeColour", c.text);
        const Color color = UITheme::color("probeColour");
        EXPECT_DOUBLE_EQ(color.r, c.r) << c.text;
        EXPECT_DOUBLE_EQ(color.g, c.g) << c.text;
        EXPECT_DOUBLE_EQ(color.b, c.b) << c.text;
        EXPECT_DOUBLE_EQ(color.a, c.a) << c.text;
    }
    const Color missing = UITheme::color("neverSetColour");
    EXPECT_EQ(missing.a, 0) << "a missing colour is transparent";
}

TEST_F(Theme, FontSizesAreCutTowardZero)
{
    // Cutting toward zero gives -2 for -2.5, where rounding down would give -3. 1e300 does not fit
    // an int, and converting it directly is undefined in C++, so the reader has to catch it and
    // answer 0.
    const std::pair<const char*, int> cases[] = {{"13.7", 13}, {"-2.5", -2}, {"12", 12}, {"", 0}, {"1e300", 0}};
    for (const auto& [text, size] : cases) {
        set("probeSize", text);
        EXPECT_EQ(UITheme::fontSize("probeSize"), size) << text;
    }
}

TEST_F(Theme, SkinInsetsReadTheFourSuffixedKeysEachInItsPlace)
{
    set("probeSkinT", "1");
    set("probeSkinR", "2.5");
    set("probeSkinB", "3");
    set("probeSkinL", "4");
    // The four values differ, so two swapped sides would show up. The 2.5 shows that insets keep
    // their fraction, unlike font sizes.
    const UISkinInsets insets = UITheme::skinInsets("probeSkin");
    EXPECT_EQ(insets.top, 1);
    EXPECT_EQ(insets.right, 2.5);
    EXPECT_EQ(insets.bottom, 3);
    EXPECT_EQ(insets.left, 4);
    // Without any of the four keys each side reads as 0, so a skin with no insets set needs no
    // special handling.
    const UISkinInsets missing = UITheme::skinInsets("probeNoSkin");
    EXPECT_EQ(missing.top + missing.right + missing.bottom + missing.left, 0);
}

TEST_F(Theme, AMissingKeyReadsAsNothingAndJoinsTheStore)
{
    // Reading is not free of side effects: asking for an unknown key gives 0 or an empty string
    // and also adds an entry for it, which the loop below looks for.
    EXPECT_EQ(UITheme::number("uiNoSuchKey"), 0);
    EXPECT_EQ(UITheme::text("uiNoSuchText"), String(""));
    Config* config = CoreServices::getInstance()->getConfig();
    bool listed = false;
    // Key and namespace must match in the same entry. The namespace is spelled out here, so
    // changing the value of UITheme::NAMESPACE breaks this test as well.
    for (ConfigEntry* entry : config->entries)
        listed = listed || (entry->key == String("uiNoSuchKey") && entry->nameSpace == String("Korvid"));
    EXPECT_TRUE(listed);
}

// The list is kept by hand: a key that a widget starts to read is covered only once it is added
// here. The checks use EXPECT, so one run reports all missing keys and images together.
TEST_F(Theme, DefaultThemeHoldsEveryKeyTheWidgetsRead)
{
    // Every key read by a widget constructor, whatever issue builds the widget.
    const char* const keys[] = {"uiDefaultFontName", "uiDefaultFontSize", "uiDefaultFontColor", "uiButtonFontSize",
        "uiButtonSkin", "uiButtonFocusedSkin", "uiButtonSkinT", "uiButtonSkinR", "uiButtonSkinB", "uiButtonSkinL",
        "uiButtonLabelOffsetX", "uiButtonLabelOffsetY", "uiButtonFontColor", "uiCheckBoxFont", "uiCheckBoxFontSize",
        "uiCheckBoxCheckedImage", "uiCheckBoxUncheckedImage", "uiCheckBoxLabelOffsetX", "uiCheckBoxLabelOffsetY",
        "uiComboBoxFont", "uiComboBoxFontSize", "uiComboBoxDropdownImage", "uiComboBoxBgImage", "uiComboBoxBgT",
        "uiComboBoxBgR", "uiComboBoxBgB", "uiComboBoxBgL", "uiComboBoxTextOffsetX", "uiComboBoxTextOffsetY",
        "uiComboBoxDropX", "uiComboBoxDropY", "uiComboBoxHeight", "uiColorPickerMainBg", "uiColorPickerMainFrame",
        "uiColorPickerHueFrame", "uiColorPickerHueSelector", "uiColorPickerMainSelector", "uiColorBoxFrameImage",
        "uiColorBoxBgImage", "uiColorBoxFrameInset", "uiColorBoxFrameImageT", "uiColorBoxFrameImageR",
        "uiColorBoxFrameImageB", "uiColorBoxFrameImageL", "uiFileBrowserFileIcon", "uiFileBrowserFolderIcon",
        "uiFileBrowserPlaceIcon", "uiScrollHandleMinSize", "uiScrollBgSkin", "uiScrollBgSkinT", "uiScrollBgSkinR",
        "uiScrollBgSkinB", "uiScrollBgSkinL", "uiScrollBgSkinPadding", "uiScrollHandleSkin", "uiScrollHandleSkinT",
        "uiScrollHandleSkinR", "uiScrollHandleSkinB", "uiScrollHandleSkinL", "uiScrollPanePadding",
        "uiScrollDefaultSize", "uiWindowTitleFont", "uiWindowTitleFontSize", "uiWindowSkin", "uiWindowSkinT",
        "uiWindowSkinR", "uiWindowSkinB", "uiWindowSkinL", "uiWindowSkinPadding", "uiWindowTitleBarHeight",
        "uiWindowTitleBarOffset", "uiWindowTitleX", "uiWindowTitleY", "uiWindowFontColor", "uiWindowCloseIcon",
        "uiCloseIconX", "uiCloseIconY", "uiHSliderBg", "uiHSliderGrip", "uiHSliderBgHeight", "uiHSliderBgT",
        "uiHSliderBgR", "uiHSliderBgB", "uiHSliderBgL", "uiMenuFont", "uiMenuFontSize", "uiMenuTextOffsetX",
        "uiMenuTextOffsetY", "uiMenuItemHeight", "uiMenuPaddingX", "uiMenuPaddingY", "uiMenuBgImage", "uiMenuBgT",
        "uiMenuBgR", "uiMenuBgB", "uiMenuBgL", "uiMenuSelectorBgImage", "uiMenuSelectorBgT", "uiMenuSelectorBgR",
        "uiMenuSelectorBgB", "uiMenuSelectorBgL", "uiMenuSelectorPadding", "uiTextInputFontName",
        "uiTextInputFontNameMultiLine", "uiTextInputFontSize", "uiTextInputFontSizeMultiline", "textEditLineSpacing",
        "textBgSkin", "textBgSkinMultiline", "textBgSkinT", "textBgSkinR", "textBgSkinB", "textBgSkinL",
        "textBgSkinPadding", "uiTreeCellPadding", "uiTreeCellHeight", "uiTreeArrowIconImage", "uiTreeFontColor",
        "uiTreeCellSelectorSkin", "uiTreeCellSelectorSkinT", "uiTreeCellSelectorSkinR", "uiTreeCellSelectorSkinB",
        "uiTreeCellSelectorSkinL", "uiTreeCellSelectorSkinPadding", "uiTreeContainerSkin", "uiTreeContainerSkinT",
        "uiTreeContainerSkinR", "uiTreeContainerSkinB", "uiTreeContainerSkinL", "uiTreeContainerSkinPadding"};
    for (const char* key : keys) {
        const String text = UITheme::text(key);
        // An absent key reads as an empty string, so this catches both a key the theme lacks and
        // one it leaves blank.
        EXPECT_FALSE(text == String("")) << key;
        // Image paths name files of the theme.
        if (text.find(".png") != String::npos) {
            // Opening the file proves that the path resolves from where the tests run, which a
            // check of the text alone would not.
            OSFILE* image = OSBasics::open(text, "rb");
            EXPECT_NE(image, nullptr) << key << " " << text.c_str();
            // The test goes on after a failed EXPECT, so image can still be null here.
            if (image)
                OSBasics::close(image);
        }
    }
}

} // namespace
