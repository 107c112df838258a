#include "program_end.h"

#include "KorvSoundManager.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void end_program(int status)
{
    Korvid::SoundManager::closeAllDevices();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check otherwise runs from an exit handler.
    __lsan_do_leak_check();
#endif
    _exit(status);
}
