/*
 * Drives one frame at a time: updateCore measures the elapsed time, updates the service hub,
 * counts frames and then delivers the events that worker threads queued. Worker objects enter
 * through createThread, which hands each one the same mutex, so a single lock covers both the
 * thread list and the queues. Focus changes clear the input state before listeners hear of them.
 * The clock, the mutexes and the list of video modes come from virtual methods of the platform
 * core.
 */
#include "KorvCore.h"

#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace Korvid {

namespace {

// Longest step in milliseconds passed to the hub: after a stall of 5000 ms the update is told
// 1000.
constexpr uint32_t MAX_FRAME_ELAPSED = 1000;
constexpr uint32_t FPS_PERIOD = 999;
constexpr uint32_t DEFAULT_REFRESH_INTERVAL = 16;

} // namespace

TimeInfo::TimeInfo()
{
    // The fields keep the C library's conventions: month runs from 0 to 11 and year counts from
    // 1900, so 2024 is stored as 124.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    seconds = local.tm_sec;
    minutes = local.tm_min;
    hours = local.tm_hour;
    month = local.tm_mon;
    monthDay = local.tm_mday;
    weekDay = local.tm_wday;
    year = local.tm_year;
    yearDay = local.tm_yday;
}

void Threaded::enqueueEvent(Event* event)
{
    // Before createThread has set the core and the mutex, the queue is filled without a lock.
    if (core && eventMutex)
        core->lockMutex(eventMutex);
    eventQueue.push_back(event);
    if (core && eventMutex)
        core->unlockMutex(eventMutex);
}

Core::Core(int xRes, int yRes, bool fullScreen, bool, int, int, int frameRate, int monitorIndex)
    : refreshInterval(frameRate != 0 ? 1000 / frameRate : DEFAULT_REFRESH_INTERVAL)
    , xRes(xRes)
    , yRes(yRes)
    , monitorIndex(monitorIndex)
{
    services = CoreServices::getInstance();
    input = new CoreInput();
    services->setCore(this);
    // A full-screen request of 0 x 0 takes the desktop's size. The parameters hide the fields of
    // the same name, hence this->.
    if (fullScreen && xRes == 0 && yRes == 0)
        getScreenInfo(&this->xRes, &this->yRes, nullptr);
}

Core::~Core()
{
    printf("Shutting down core");
    fflush(stdout);
    delete services;
    // The hub listens to the input state, so the state goes after it.
    delete input;
}

void Core::enableMouse(bool enable)
{
    mouseEnabled = enable;
}

void Core::warpCursor(int, int) {}

void Core::makeApplicationMain() {}

void Core::sleepFor(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Core::updateCore()
{
    frames++;
    frameTicks = getTicks();
    // Unsigned subtraction stays right when the clock wraps past its maximum.
    elapsed = std::min(frameTicks - lastFrameTicks, MAX_FRAME_ELAPSED);
    services->Update(static_cast<int>(elapsed));
    if (frameTicks - lastFPSTicks > FPS_PERIOD) {
        fps = frames;
        frames = 0;
        lastFPSTicks = frameTicks;
    }
    lastFrameTicks = frameTicks;
    if (threadedEventMutex)
        deliverThreadEvents();
}

void Core::deliverThreadEvents()
{
    lockMutex(threadedEventMutex);
    // The index advances only when nothing was erased, because erasing moves the next thread into
    // the current slot. A thread leaving the list still has its last events delivered first.
    for (size_t i = 0; i < threads.size();) {
        Threaded* thread = threads[i];
        deliverQueue(thread);
        if (thread->scheduledForRemoval)
            threads.erase(threads.begin() + i);
        else
            ++i;
    }
    unlockMutex(threadedEventMutex);
}

void Core::deliverQueue(Threaded* thread)
{
    std::vector<Event*>& queue = thread->eventQueue;
    for (size_t i = 0; i < queue.size(); ++i) {
        Event* event = queue[i];
        thread->__dispatchEvent(event, event->getEventCode());
        if (event->deleteOnDispatch)
            delete event;
    }
    // This drops only pointers: an event without deleteOnDispatch still exists and is not freed
    // here.
    queue.clear();
}

void Core::doSleep()
{
    uint32_t ticks = getTicks();
    uint32_t used = ticks - lastSleepFrameTicks;
    if (used <= refreshInterval)
        sleepFor(refreshInterval - used);
    lastSleepFrameTicks = ticks;
}

void Core::createThread(Threaded* target)
{
    // The mutex is made with the first thread; until then updateCore skips delivery. This version
    // only registers the target and does not call runThread.
    if (!threadedEventMutex)
        threadedEventMutex = createMutex();
    target->eventMutex = threadedEventMutex;
    target->core = this;
    lockMutex(threadedEventMutex);
    threads.push_back(target);
    unlockMutex(threadedEventMutex);
}

void Core::removeThread(Threaded* thread)
{
    if (!threadedEventMutex)
        return;
    lockMutex(threadedEventMutex);
    auto found = std::find(threads.begin(), threads.end(), thread);
    if (found != threads.end())
        threads.erase(found);
    unlockMutex(threadedEventMutex);
}

void Core::setVideoModeIndex(int index, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel)
{
    std::vector<Rectangle> modes = getVideoModes();
    // A negative index becomes a huge unsigned number, -1 turning into 4294967295, so this one
    // test rejects both ends.
    if (static_cast<size_t>(static_cast<unsigned int>(index)) >= modes.size())
        return;
    const Rectangle& mode = modes[static_cast<unsigned int>(index)];
    setVideoMode(static_cast<int>(mode.w), static_cast<int>(mode.h), fullScreen, vSync, aaLevel, anisotropyLevel);
}

void Core::gainFocus()
{
    // Keys released while another window has the focus may never be reported, so held state is
    // dropped at both focus changes.
    input->clearInput();
    dispatchEvent(new Event(), EVENT_CORE_GAIN_FOCUS);
}

void Core::loseFocus()
{
    input->clearInput();
    dispatchEvent(new Event(), EVENT_CORE_LOSE_FOCUS);
}

} // namespace Korvid
