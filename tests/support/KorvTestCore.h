#pragma once

#include "KorvCore.h"
#include "KorvMade.h"
#include "KorvWatchedOwned.h"
#include "KorvWin32Mutex.h"

#include <cstdint>
#include <vector>

namespace KorvTest {

// A core whose clock the test sets and whose sleeps are recorded, not slept.
// Its mutexes are the platform's (the thread that holds one may take it again), so worker threads
// can post events through it.
class TestCore : public Korvid::Core {
public:
    explicit TestCore(int frameRate = 60, int xRes = 800, int yRes = 600)
        : Core(xRes, yRes, false, false, 0, 0, frameRate, 0)
    {
    }

    // Starts away from 0, as the platform clock does.
    uint32_t clock = 1;
    std::vector<uint32_t> sleeps;
    int locks = 0;
    int unlocks = 0;

    bool Update() override { return running; }
    uint32_t getTicks() override { return clock; }

    // The caller owns the mutex, as a platform core's; the ones nobody deleted go with this core.
    Korvid::Made<Korvid::CoreMutex> createMutex() override
    {
        mutexes.emplace_back(new Korvid::Win32Mutex(CreateMutex(nullptr, FALSE, nullptr)));
        return mutexes.back().get();
    }
    void lockMutex(Korvid::CoreMutex* mutex) override
    {
        WaitForSingleObject(static_cast<Korvid::Win32Mutex*>(mutex)->winMutex, INFINITE);
        ++locks;
    }
    void unlockMutex(Korvid::CoreMutex* mutex) override
    {
        ++unlocks;
        ReleaseMutex(static_cast<Korvid::Win32Mutex*>(mutex)->winMutex);
    }

    void setCursor(int) override {}
    // The clipboard is a plain value the test can read and set.
    void copyStringToClipboard(const Korvid::String& text) override { clipboard = text; }
    Korvid::String getClipboardString() override { return clipboard; }
    std::vector<Korvid::Rectangle> getVideoModes() override { return videoModes; }
    void createFolder(const Korvid::String&) override {}
    void copyDiskItem(const Korvid::String&, const Korvid::String&) override {}
    void moveDiskItem(const Korvid::String&, const Korvid::String&) override {}
    void removeDiskItem(const Korvid::String&) override {}
    Korvid::String openFolderPicker() override { return Korvid::String(); }
    std::vector<Korvid::String> openFilePicker(std::vector<Korvid::CoreFileExtension>, bool) override { return {}; }
    void setVideoMode(int xRes, int yRes, bool, bool, int, int) override { videoModeCalls.push_back({xRes, yRes}); }
    void resizeTo(int, int) override {}
    void openURL(const Korvid::String&) override {}
    Korvid::String executeExternalCommand(const Korvid::String&) override { return Korvid::String(); }

    std::vector<Korvid::Rectangle> videoModes;
    Korvid::String clipboard;
    struct Size {
        int width;
        int height;
    };
    std::vector<Size> videoModeCalls;

protected:
    void sleepFor(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }

private:
    std::vector<Korvid::WatchedOwned<Korvid::Win32Mutex>> mutexes;
};

} // namespace KorvTest
