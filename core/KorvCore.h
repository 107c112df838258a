#pragma once

#include "KorvEventDispatcher.h"
#include "KorvMade.h"
#include "KorvObjectLife.h"
#include "KorvRectangle.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class Core;
class CoreInput;
class CoreServices;
class Event;
class Renderer;

// Codes of the plain events the core sends.
enum CoreEventCode : int { EVENT_CORE_LOSE_FOCUS = 513, EVENT_CORE_GAIN_FOCUS = 514 };

// A mutex handle made by a platform core's createMutex and used only through its
// lockMutex and unlockMutex. Platform cores derive their own with the system handle.
struct CoreMutex : ObjectLife {
    virtual ~CoreMutex() = default;
    int mutexID = 0;
};

// A file-type filter of the file picker.
struct CoreFileExtension {
    String extension;
    String description;
};

// The local time broken down when the value is made.
struct TimeInfo {
    TimeInfo();
    int seconds;
    int minutes;
    int hours;
    int month;
    int monthDay;
    int weekDay;
    int year;
    int yearDay;
};

// An object whose body runs on a worker thread and posts events back to the main
// thread: the events it queues are delivered by the core during the frame, from
// this object as dispatcher.
class Threaded : public EventDispatcher {
public:
    Threaded() = default;
    ~Threaded() override = default;

    // Queues an event for delivery on the main thread; callable from the worker.
    // The core deletes it after delivery when its deleteOnDispatch is set.
    virtual void enqueueEvent(Event* event);
    // The body, run once on the new thread.
    virtual void runThread() = 0;

    Core* core = nullptr;
    // When set, the core forgets the object after delivering its queue.
    bool scheduledForRemoval = false;
    CoreMutex* eventMutex = nullptr;
    std::vector<Event*> eventQueue;
};

// The abstract application core: owns the input state and the service hub, times
// the frames, counts frames per second, limits the frame rate, runs the hub's
// update and delivers worker-thread events. A platform core supplies the rest.
//
// getTicks contract: a free-running unsigned millisecond clock whose value is never
// 0 near start-up, since timers take a last-trigger value of 0 as "not started".
class Core : public EventDispatcher {
public:
    Core(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel, int frameRate,
        int monitorIndex);
    ~Core() override;

    virtual bool Update() = 0;
    virtual void enableMouse(bool enable);
    virtual void setCursor(int cursorType) = 0;
    virtual void warpCursor(int x, int y);
    virtual void createThread(Threaded* target);
    virtual void lockMutex(CoreMutex* mutex) = 0;
    virtual void unlockMutex(CoreMutex* mutex) = 0;
    virtual Made<CoreMutex> createMutex() = 0;
    virtual void copyStringToClipboard(const String& text) = 0;
    virtual String getClipboardString() = 0;
    virtual std::vector<Rectangle> getVideoModes() = 0;
    virtual void createFolder(const String& folderPath) = 0;
    virtual void copyDiskItem(const String& itemPath, const String& destItemPath) = 0;
    virtual void moveDiskItem(const String& itemPath, const String& destItemPath) = 0;
    virtual void removeDiskItem(const String& itemPath) = 0;
    virtual String openFolderPicker() = 0;
    virtual std::vector<String> openFilePicker(std::vector<CoreFileExtension> extensions, bool allowMultiple) = 0;
    virtual void setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel) = 0;
    virtual void resizeTo(int xRes, int yRes) = 0;
    virtual void openURL(const String& url) = 0;
    virtual uint32_t getTicks() = 0;
    virtual String executeExternalCommand(const String& command) = 0;
    virtual void makeApplicationMain();

    // One frame: timing, the hub's update, the frame count and worker events.
    void updateCore();
    // Sleeps out what is left of the frame interval since the previous call.
    void doSleep();
    void Shutdown() { running = false; }
    // False once Shutdown ran: the window is closing and its GL context goes with it.
    bool isRunning() const { return running; }

    CoreInput* getInput() const { return input; }
    CoreServices* getServices() const { return services; }
    double getXRes() const { return xRes; }
    double getYRes() const { return yRes; }
    // The last frame's time in seconds.
    double getElapsed() const { return elapsed / 1000.0; }
    double getTicksFloat() { return getTicks() / 1000.0; }
    double getFPS() const { return fps; }
    CoreMutex* getEventMutex() const { return eventMutex; }
    int getNumVideoModes() const { return numVideoModes; }
    void setVideoModeIndex(int index, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel);
    void removeThread(Threaded* thread);
    void gainFocus();
    void loseFocus();
    String getUserHomeDirectory() const { return userHomeDirectory; }
    String getDefaultWorkingDirectory() const { return defaultWorkingDirectory; }
    void* getUserPointer() const { return userPointer; }
    void setUserPointer(void* pointer) { userPointer = pointer; }
    bool isFullscreen() const { return fullScreen; }
    int getAALevel() const { return aaLevel; }
    uint32_t getRefreshInterval() const { return refreshInterval; }

    // The desktop's current width, height and refresh rate; each pointer may be null.
    static void getScreenInfo(int* width, int* height, int* hz);

protected:
    // Blocks the calling thread for the milliseconds.
    virtual void sleepFor(uint32_t milliseconds);

    CoreMutex* eventMutex = nullptr;
    String userHomeDirectory;
    String defaultWorkingDirectory;
    void* userPointer = nullptr;
    uint32_t refreshInterval;
    bool fullScreen = false;
    int aaLevel = 0;
    int numVideoModes = 0;
    bool running = true;
    double fps = 0;
    uint32_t frameTicks = 0;
    uint32_t lastFrameTicks = 0;
    uint32_t lastFPSTicks = 0;
    uint32_t elapsed = 0;
    bool mouseEnabled = true;
    uint32_t lastSleepFrameTicks = 0;
    std::vector<Threaded*> threads;
    CoreMutex* threadedEventMutex = nullptr;
    int xRes;
    int yRes;
    int monitorIndex;
    int frames = 0;
    CoreInput* input;
    Renderer* renderer = nullptr;
    CoreServices* services;

private:
    void deliverThreadEvents();
    static void deliverQueue(Threaded* thread);
};

} // namespace Korvid
