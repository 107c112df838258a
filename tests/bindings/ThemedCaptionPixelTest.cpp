// Captions of widgets that a script builds through the module UI, drawn in the shipped theme
// and read back: each caption's glyphs must stand out from what lies beneath them, and a combo
// box's text must lie inside its box.
#include "../ui/WidgetPixels.h"
#include "KorvLuaTestState.h"
#include "KorvScreenLabel.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::GLWindow;

namespace {

// The glyph pixels of a caption are those that change when it is hidden. Readable text differs
// from what lies beneath it by this much luma (of 255) on average over its glyph pixels, edges
// included: light text on a dark ground gives 85 to 115 here, white text on a pale ground under
// 35. A caption of a dozen pixels in size has at least kMinGlyphPixels of them.
constexpr double kMinContrast = 60;
constexpr int kMinGlyphPixels = 20;

// What a caption adds to the picture: how many pixels it changes, their mean luma difference
// to the picture without it, and the rows it spans (screen y, inclusive).
struct Ink {
    int pixels = 0;
    double contrast = 0;
    int top = 0;
    int bottom = -1;
};

double luma(const GLWindow::Pixel& p)
{
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

// Widgets on the widget world's screen, made by a script that knows the screen's root entity as
// `root` and places a widget with `place(widget, parent, x, y)`.
class ThemedCaptions : public KorvTest::WidgetPixels {
protected:
    void SetUp() override
    {
        WidgetPixels::SetUp();
        Script::pushBorrowed(lua.L, Script::toWord<Screen>(world.screen.get()), &Script::scriptClass<Screen>);
        lua_setglobal(lua.L, "screen");
        ASSERT_EQ(lua.run("U = UI\n"
                          "root = K.Screen_get_rootEntity(screen)\n"
                          "function place(widget, parent, x, y)\n"
                          "  K.ScreenEntity_setPosition(widget, x, y); K.Entity_addChild(parent, widget)\n"
                          "end"),
            "");
    }

    template <class T>
    T* object(const std::string& expression)
    {
        return static_cast<T*>(static_cast<KorvBase*>(lua.wordOf(expression)));
    }

    // The direct child of the widget that is a label showing the text.
    static ScreenLabel* captionOf(Entity* widget, const std::string& text)
    {
        for (unsigned i = 0; i < widget->getNumChildren(); ++i) {
            auto* label = dynamic_cast<ScreenLabel*>(widget->getChildAtIndex(i));
            if (label && label->getText() == String(text))
                return label;
        }
        ADD_FAILURE() << "no caption \"" << text << "\"";
        return nullptr;
    }

    // What the label adds to the picture: its box (from a label height above its position, where
    // a label placed at its baseline starts) and a margin, drawn with the label and without.
    Ink inkOf(ScreenLabel* label)
    {
        Ink ink;
        if (!label)
            return ink;
        const Vector2 at = label->getScreenPosition();
        const int x0 = std::max(0, static_cast<int>(at.x) - 4);
        const int y0 = std::max(0, static_cast<int>(at.y - label->getHeight()) - 4);
        const int x1 = std::min(window.width(), static_cast<int>(at.x + label->getWidth()) + 4);
        const int y1 = std::min(window.height(), static_cast<int>(at.y + 2 * label->getHeight()) + 4);
        world.step();
        const std::vector<GLWindow::Pixel> shown = readBox(x0, y0, x1, y1);
        label->visible = false;
        world.step();
        const std::vector<GLWindow::Pixel> beneath = readBox(x0, y0, x1, y1);
        label->visible = true;
        world.step();
        ink.top = y1;
        double difference = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = static_cast<std::size_t>((y - y0) * (x1 - x0) + (x - x0));
                const GLWindow::Pixel &a = shown[i], &b = beneath[i];
                if (a.r == b.r && a.g == b.g && a.b == b.b)
                    continue;
                ++ink.pixels;
                difference += std::abs(luma(a) - luma(b));
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
        ink.contrast = ink.pixels > 0 ? difference / ink.pixels : 0;
        return ink;
    }

    // The caption has enough glyph pixels and they stand out from what lies beneath them.
    void expectReadable(ScreenLabel* label, const std::string& what)
    {
        const Ink ink = inkOf(label);
        EXPECT_GE(ink.pixels, kMinGlyphPixels) << what << ": hardly a pixel of it differs from the background";
        EXPECT_GE(ink.contrast, kMinContrast) << what << ": its glyphs barely differ from the background";
    }

    std::vector<GLWindow::Pixel> readBox(int x0, int y0, int x1, int y1) const
    {
        std::vector<GLWindow::Pixel> pixels;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                pixels.push_back(pixelAt(x, y));
        }
        return pixels;
    }

    KorvTest::LuaTestState lua;
};

TEST_F(ThemedCaptions, MenuOptionsStandOutFromTheMenuAndFromTheLitRow)
{
    ASSERT_EQ(lua.run("holder = U.UIGlobalMenu(); place(holder, root, 0, 0)\n"
                      "menu = U.UIGlobalMenu_showMenu(holder, 40, 40, 160)\n"
                      "open = U.UIMenu_addOption(menu, 'Open level', 'open')\n"
                      "save = U.UIMenu_addOption(menu, 'Save as', 'save')"),
        "");
    world.step();
    expectReadable(captionOf(object<Entity>("open"), "Open level"), "the first option");
    expectReadable(captionOf(object<Entity>("save"), "Save as"), "the second option");

    // Rows 22 high below a padding of 4: the second row spans the screen's y 66 to 88.
    world.moveTo(100, 78, 1000);
    ASSERT_EQ(
        lua.compare("K.Entity_get_visible(K.Entity_getChildAtIndex(K.Entity_getChildAtIndex(menu, 0), 0))", "true"),
        "ok");
    ASSERT_EQ(lua.compare("U.UIMenuItem_get__id(U.UIMenu_getSelectedItem(menu))", "'save'"), "ok");
    expectReadable(captionOf(object<Entity>("save"), "Save as"), "the lit option");
}

TEST_F(ThemedCaptions, ColourPickerChannelCaptionsStandOutFromTheWindow)
{
    ASSERT_EQ(lua.run("picker = U.UIColorPicker(); place(picker, root, 0, 0)\n"
                      "K.Entity_set_visible(picker, true); K.Entity_set_enabled(picker, true)"),
        "");
    auto* picker = object<Entity>("picker");
    for (const char* channel : {"R:", "G:", "B:", "A:"})
        expectReadable(captionOf(picker, channel), std::string("the caption ") + channel);
}

TEST_F(ThemedCaptions, ComboBoxTextStandsOutInsideItsBox)
{
    ASSERT_EQ(lua.run("holder = U.UIGlobalMenu()\n"
                      "combo = U.UIComboBox(holder, 150); place(combo, root, 40, 60)\n"
                      "U.UIComboBox_addComboItem(combo, 'Green'); U.UIComboBox_setSelectedIndex(combo, 0)\n"
                      "place(holder, root, 0, 0)"),
        "");
    auto* combo = object<ScreenEntity>("combo");
    ScreenLabel* text = captionOf(combo, "Green");
    expectReadable(text, "the chosen item");
    const Ink ink = inkOf(text);
    const int boxTop = static_cast<int>(combo->getScreenPosition().y);
    const int boxBottom = boxTop + static_cast<int>(combo->getHeight()) - 1;
    EXPECT_GT(ink.top, boxTop) << "the text starts below the box's top edge (" << boxTop << ")";
    EXPECT_LT(ink.bottom, boxBottom) << "the text ends above the box's bottom edge (" << boxBottom << ")";
}

TEST_F(ThemedCaptions, AWindowsTitleAndTheControlsInItStandOut)
{
    ASSERT_EQ(lua.run("window = U.UIWindow('Panel', 200, 120); place(window, root, 20, 20)\n"
                      "check = U.UICheckBox('Sound', true); place(check, window, 20, 40)\n"
                      "button = U.UIButton('Ring', 80); place(button, window, 20, 80)"),
        "");
    expectReadable(captionOf(object<Entity>("window"), "Panel"), "the window's title");
    expectReadable(captionOf(object<Entity>("check"), "Sound"), "the check box's caption");
    expectReadable(captionOf(object<Entity>("button"), "Ring"), "the button's caption");
}

} // namespace
