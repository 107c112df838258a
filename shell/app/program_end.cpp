/*
 * Closes the sound devices and flushes the open output streams first, because the later _exit
 * flushes no stdio buffers.
 */
#include "program_end.h"

#include "KorvSoundManager.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void finish_program()
{
    Korvid::SoundManager::closeAllDevices();
    std::fflush(nullptr);
}

void end_program(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    _exit(status);
}
