#pragma once

#include "KorvColor.h"
#include "KorvDeferredDeletion.h"
#include "KorvEventHandler.h"
#include "KorvHubRenderer.h"
#include "KorvInputEvent.h"
#include "KorvScreen.h"
#include "KorvTestCore.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvid {
class Renderer;
}

namespace KorvTest {

// The widget's child entity at the index: its parts, in the order the widget adds them.
inline Korvid::ScreenEntity* part(Korvid::ScreenEntity* widget, unsigned index)
{
    return static_cast<Korvid::ScreenEntity*>(widget->getChildAtIndex(index));
}

// The folder that holds the default theme, mounted as a search-path folder.
std::string themeFolder();

// One event as a recorder received it.
struct RecordedEvent {
    const Korvid::EventDispatcher* source;
    int code;
    std::string type;
};

// Listens on widgets and records every event they deliver to it, in order. A source that
// is destroyed is forgotten: its records keep a null source, so a later widget at the same
// address never owns them. The recorder leaves the sources still alive when it goes.
class EventRecorder : public Korvid::EventHandler {
public:
    EventRecorder() = default;
    ~EventRecorder() override;
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    void listen(Korvid::EventDispatcher* source, std::initializer_list<int> codes);
    void handleEvent(Korvid::Event* event) override;

    // How many events with the code came from the source.
    int count(const Korvid::EventDispatcher* source, int code) const;
    // The codes the source sent, in order.
    std::vector<int> codesFrom(const Korvid::EventDispatcher* source) const;
    void clear() { events.clear(); }

    std::vector<RecordedEvent> events;
    // Runs after each record, inside the delivery.
    std::function<void(Korvid::Event*)> onEvent;

private:
    void forget(const Korvid::EventDispatcher* source);

    std::vector<Korvid::EventDispatcher*> sources;
};

// Every component of the colour within 1e-9 of the expected one.
inline void expectColor(const Korvid::Color& actual, const Korvid::Color& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-9);
    EXPECT_NEAR(actual.g, expected.g, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
}

// Deletes the widget as a script does from the handler of one of its events: the engine calls
// the script (a ScriptCall), so the widget's end is announced at once and it is deleted at the
// hub's next update.
template <class Widget>
void deleteFromAScript(Widget* widget)
{
    const Korvid::DeferredDeletion::ScriptCall script;
    Korvid::DeferredDeletion::deleteNowOrLater(widget);
}

// Counts the destruction notices of the dispatchers it is registered on
// (EVENT_DISPATCHER_DESTROYED).
class DestructionWatch : public Korvid::EventHandler {
public:
    void handleEvent(Korvid::Event*) override { ++destroyed; }
    int destroyed = 0;
};

// A screen under a test core with the default theme loaded into the namespace "Korvid"
// and the font "mono" registered. Input goes through the core's input state, so the
// hub, the screen manager and the screen route it (hit tests, blocking, child order);
// every input call takes its time stamp explicitly. Frames run the core's frame with
// its driven clock.
class WidgetWorld {
public:
    explicit WidgetWorld(Korvid::Renderer* renderer);
    ~WidgetWorld();
    WidgetWorld(const WidgetWorld&) = delete;
    WidgetWorld& operator=(const WidgetWorld&) = delete;

    // Makes a widget that the world deletes at its end and adds it to the screen.
    template <typename Widget, typename... Args>
    Widget* make(Args&&... args)
    {
        auto* widget = new Widget(std::forward<Args>(args)...);
        owned.emplace_back(widget);
        screen->addChild(widget);
        return widget;
    }
    // Lets go of a widget made by make(), for tests that delete it themselves.
    void release(Korvid::ScreenEntity* widget);

    // Mouse input at window coordinates. A press or release where the pointer is not
    // yet moves it there first, at the same time stamp, as a real mouse does.
    void moveTo(int x, int y, int32_t time);
    void press(int x, int y, int32_t time, int button = Korvid::MOUSE_BUTTON1);
    void release(int x, int y, int32_t time, int button = Korvid::MOUSE_BUTTON1);
    // A press and, 50 ms later, a release at the same point.
    void click(int x, int y, int32_t time);
    // Press at the start, moves in `steps` even steps 10 ms apart, release at the end.
    void drag(int fromX, int fromY, int toX, int toY, int32_t time, int steps = 4);
    void wheelUp(int x, int y, int32_t time);
    void wheelDown(int x, int y, int32_t time);
    void keyDown(Korvid::KorvKEY key, char16_t character, int32_t time);
    void keyUp(Korvid::KorvKEY key, char16_t character, int32_t time);

    // Runs whole frames of the core, the clock advanced before each.
    void step(int frames = 1, uint32_t frameMilliseconds = 16);

    TestCore core;
    Korvid::CoreInput* input = core.getInput();
    std::unique_ptr<Korvid::Screen> screen;

private:
    void pointTo(int x, int y, int32_t time);

    HubRenderer hubRenderer;
    std::vector<std::unique_ptr<Korvid::ScreenEntity>> owned;
};

// Widgets on a recording renderer that makes stand-in textures, with a recorder of their
// events.
class WidgetTest : public ::testing::Test {
protected:
    TextureRenderer renderer;
    WidgetWorld world{&renderer};
    EventRecorder recorder;
};

} // namespace KorvTest
