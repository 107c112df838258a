#pragma once

#include "KorvCore.h"
#include "KorvPlatform.h"

namespace Korvid {

// A core mutex holding the system's mutex, which its owning thread may take again; a release by
// a thread that does not hold it is refused.
struct Win32Mutex : CoreMutex {
    explicit Win32Mutex(HANDLE handle)
        : winMutex(handle)
    {
    }
    ~Win32Mutex() override { CloseHandle(winMutex); }
    Win32Mutex(const Win32Mutex&) = delete;
    Win32Mutex& operator=(const Win32Mutex&) = delete;

    HANDLE winMutex;
};

} // namespace Korvid
