// Events of the wrong class sent by a script with the codes that engine listeners read as input:
// every listener ignores them, none reads them as input events.

#include "../ui/WidgetHarness.h"
#include "KorvLuaTestState.h"
#include "KorvScreen.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace Korvid;

namespace {

// The widgets whose listeners read input from their parts, the core's input and the services
// that pass input on to the screens, and a typing grid, all on the widget world's screen.
// `state()` lists what those listeners change: where every part of every widget is, the
// widgets' values, the grid's cursor and first cell, and how many inputs the services passed on.
class ForeignEvents : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        Script::pushBorrowed(lua.L, Script::toWord<Screen>(world.screen.get()), &Script::scriptClass<Screen>);
        lua_setglobal(lua.L, "screen");
        ASSERT_EQ(
            lua.run("U, P = UI, Project\n"
                    "services = K.CoreServices_getInstance()\n"
                    "input = K.Core_getInput(K.CoreServices_getCore(services))\n"
                    "slider, picker = U.UIHSlider(0, 100, 100), U.UIColorPicker()\n"
                    "window, text = U.UIWindow('w', 100, 100), U.UITextInput(false, 100, 20)\n"
                    "menu, sizer = U.UIMenu(100), U.UIHSizer(200, 100, 50, true)\n"
                    "bar = U.UIVScrollBar(10, 100, 0.5)\n"
                    "U.UIMenu_addOption(menu, 'a', 'a')\n"
                    "widgets = {slider, picker, window, text, menu, sizer, bar}\n"
                    "for _, widget in ipairs(widgets) do K.Screen_addChild(screen, widget) end\n"
                    "grid = P.freetype_automaton()\n"
                    "passedOn = 0\n"
                    "function __handleEvent() passedOn = passedOn + 1 end\n"
                    "counter = {}; counter.__ptr = K.EventHandler(counter)\n"
                    "for code = 1024, 1046 do K.EventDispatcher_addEventListener(services, counter.__ptr, code) end\n"
                    "function parts(entity, into)\n"
                    "  into[#into + 1] = entity\n"
                    "  for i = 0, K.Entity_getNumChildren(entity) - 1 do\n"
                    "    parts(K.Entity_getChildAtIndex(entity, i), into)\n"
                    "  end\n"
                    "  return into\n"
                    "end\n"
                    "function state()\n"
                    "  local words = {}\n"
                    "  for _, widget in ipairs(widgets) do\n"
                    "    for _, part in ipairs(parts(widget, {})) do\n"
                    "      local at = K.ScreenEntity_getPosition2D(part)\n"
                    "      words[#words + 1] = K.Vector2_get_x(at) .. ',' .. K.Vector2_get_y(at)\n"
                    "    end\n"
                    "  end\n"
                    "  local colour = U.UIColorPicker_getSelectedColor(picker)\n"
                    "  words[#words + 1] = U.UIHSlider_getSliderValue(slider) .. ' ' .. K.Color_get_r(colour)\n"
                    "    .. ' ' .. K.Color_get_g(colour) .. ' ' .. U.UITextInput_getText(text)\n"
                    "    .. ' ' .. U.UIVScrollBar_getScrollValue(bar) .. ' ' .. P.freetype_automaton_get_x(grid)\n"
                    "    .. ' ' .. P.freetype_automaton_get_y(grid) .. ' ' .. passedOn\n"
                    "  return words\n"
                    "end\n"
                    "function changes(before, after)\n"
                    "  local found = {}\n"
                    "  for n = 1, math.max(#before, #after) do\n"
                    "    if before[n] ~= after[n] then\n"
                    "      found[#found + 1] = n .. ': ' .. tostring(before[n]) .. ' -> ' .. tostring(after[n])\n"
                    "    end\n"
                    "  end\n"
                    "  return table.concat(found, '; ')\n"
                    "end"),
            "");
    }

    void TearDown() override
    {
        EXPECT_EQ(lua.run("K.delete_EventHandler(counter.__ptr); P.delete_freetype_automaton(grid)\n"
                          "for _, widget in ipairs(widgets) do K.Screen_removeChild(screen, widget) end"),
            "");
    }

    KorvTest::LuaTestState lua;
};

// Every input code on the core's input and on every part of every widget, with a plain event
// and with events of other classes, through each entry that dispatches; a frame between rounds
// lets a drag that such an event started show. Nothing changes, and no sanitizer reports.
TEST_F(ForeignEvents, ListenersIgnoreEventsOfAnotherClassThanTheirCodePromises)
{
    // The first frame lays the captions out.
    world.step();
    ASSERT_EQ(lua.run("before = state()"), "");
    const char* const events[] = {"K.Event()", "K.ScreenEvent()", "U.UIEvent()"};
    const char* const sends[] = {"dispatchEvent", "dispatchEventNoDelete", "__dispatchEvent"};
    for (const char* event : events) {
        for (const char* send : sends) {
            const std::string round = std::string(send) + " of " + event;
            ASSERT_EQ(lua.run(std::string("local targets = {input}\n"
                                          "for _, widget in ipairs(widgets) do parts(widget, targets) end\n"
                                          "for _, target in ipairs(targets) do\n"
                                          "  for code = 1024, 1046 do\n"
                                          "    K.EventDispatcher_")
                          + send + "(target, " + event
                          + ", code)\n"
                            "  end\n"
                            "end"),
                "")
                << round;
            world.step();
            EXPECT_EQ(lua.compare("changes(before, state())", "''"), "ok") << round;
        }
    }
}

} // namespace
