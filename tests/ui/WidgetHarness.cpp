/*
 * Implements the world that widget tests run in and the recorder that logs their events. Input
 * calls pass an explicit time stamp to the core's input state, and step advances the clock and
 * runs frames. Events from watched sources are appended to one list, which the queries filter by
 * source. The recorder holds plain pointers and relies on each source's destruction notice to drop
 * them in time.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvFontManager.h"
#include "KorvResourceManager.h"
#include "KorvUITheme.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvid;

namespace KorvTest {

namespace {

const char* const monoFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

} // namespace

std::string themeFolder()
{
    return std::string(KORV_TEST_SOURCE_DIR) + "/../../content/pak/UIThemes";
}

EventRecorder::~EventRecorder()
{
    // Destroyed sources have already been taken out by forget, so every pointer left here is still
    // alive.
    for (EventDispatcher* source : sources)
        source->removeAllHandlersForListener(this);
}

void EventRecorder::listen(EventDispatcher* source, std::initializer_list<int> codes)
{
    for (int code : codes)
        source->addEventListener(this, code);
    // A source may be passed again to add more codes. The destruction notice is registered just
    // the first time.
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
        sources.push_back(source);
        source->addEventListener(this, EVENT_DISPATCHER_DESTROYED);
    }
}

void EventRecorder::handleEvent(Event* event)
{
    // The notice is bookkeeping: it is neither recorded nor passed to onEvent, so counting this
    // code gives 0.
    if (event->getEventCode() == EVENT_DISPATCHER_DESTROYED) {
        forget(event->getDispatcher());
        return;
    }
    // The type is copied into the record, which outlives the event. Recording comes before
    // onEvent, so the callback finds the event in the list, and a source it deletes is still
    // cleared from that record.
    events.push_back({event->getDispatcher(), event->getEventCode(), event->getEventType().c_str()});
    if (onEvent)
        onEvent(event);
}

void EventRecorder::forget(const EventDispatcher* source)
{
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    // The records stay in place, which keeps the order and number of events. Counting with a null
    // source then gives the events of sources that have been destroyed.
    for (RecordedEvent& recorded : events) {
        if (recorded.source == source)
            recorded.source = nullptr;
    }
}

int EventRecorder::count(const EventDispatcher* source, int code) const
{
    return static_cast<int>(std::count_if(events.begin(), events.end(),
        [&](const RecordedEvent& recorded) { return recorded.source == source && recorded.code == code; }));
}

std::vector<int> EventRecorder::codesFrom(const EventDispatcher* source) const
{
    std::vector<int> codes;
    for (const RecordedEvent& recorded : events) {
        if (recorded.source == source)
            codes.push_back(recorded.code);
    }
    return codes;
}

WidgetWorld::WidgetWorld(Renderer* renderer)
    : hubRenderer(renderer)
{
    CoreServices* services = CoreServices::getInstance();
    // The archive must be mounted before the next line, which loads a path inside it. EXPECT is
    // used because the ASSERT macros cannot return from a constructor.
    EXPECT_TRUE(services->getResourceManager()->addArchive(themeFolder().c_str()));
    EXPECT_TRUE(services->getConfig()->loadConfig(UITheme::NAMESPACE, "UIThemes/default/theme.xml"));
    services->getFontManager()->registerFont("mono", monoFontPath);
    screen = std::make_unique<Screen>();
}

WidgetWorld::~WidgetWorld()
{
    // Widgets go before the screen that they were added to. The explicit reset also ends the
    // screen before hubRenderer, which would otherwise be destroyed first as the later member.
    owned.clear();
    screen.reset();
}

void WidgetWorld::release(ScreenEntity* widget)
{
    for (auto& entry : owned) {
        // Releasing leaves a null entry, which the erase below removes. The widget stays on the
        // screen, and one the world does not own changes nothing.
        if (entry.get() == widget)
            entry.release();
    }
    owned.erase(std::remove(owned.begin(), owned.end(), nullptr), owned.end());
}

void WidgetWorld::moveTo(int x, int y, int32_t time)
{
    input->setMousePosition(x, y, time);
}

void WidgetWorld::pointTo(int x, int y, int32_t time)
{
    // A pointer already in place gets no second move, so a release after a drag adds no extra one.
    if (input->getMousePosition().x != x || input->getMousePosition().y != y)
        moveTo(x, y, time);
}

void WidgetWorld::press(int x, int y, int32_t time, int button)
{
    pointTo(x, y, time);
    input->setMouseButtonState(button, true, time);
}

void WidgetWorld::release(int x, int y, int32_t time, int button)
{
    pointTo(x, y, time);
    input->setMouseButtonState(button, false, time);
}

void WidgetWorld::click(int x, int y, int32_t time)
{
    press(x, y, time);
    // The click ends at time + 50, so input that follows should carry a later stamp.
    release(x, y, time + 50);
}

void WidgetWorld::drag(int fromX, int fromY, int toX, int toY, int32_t time, int steps)
{
    press(fromX, fromY, time);
    // Multiplying before dividing makes the last step land exactly on the end. From (150, 110) to
    // (250, 160) at 1000 the moves are (175, 122), (200, 135), (225, 147) and (250, 160), at 1010
    // to 1040, with the release at 1050.
    for (int i = 1; i <= steps; ++i)
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, time + 10 * i);
    release(toX, toY, time + 10 * steps + 10);
}

void WidgetWorld::wheelUp(int x, int y, int32_t time)
{
    pointTo(x, y, time);
    input->mouseWheelUp(time);
}

void WidgetWorld::wheelDown(int x, int y, int32_t time)
{
    pointTo(x, y, time);
    input->mouseWheelDown(time);
}

void WidgetWorld::keyDown(KorvKEY key, char16_t character, int32_t time)
{
    input->setKeyState(key, character, true, time);
}

void WidgetWorld::keyUp(KorvKEY key, char16_t character, int32_t time)
{
    input->setKeyState(key, character, false, time);
}

void WidgetWorld::step(int frames, uint32_t frameMilliseconds)
{
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so the frame already sees the elapsed time. Four default frames
        // advance it by 64 ms.
        core.clock += frameMilliseconds;
        core.updateCore();
    }
}

} // namespace KorvTest
