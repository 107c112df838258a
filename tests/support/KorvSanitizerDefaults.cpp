// Compiled into every test program: sanitizer settings and the test environment, so a
// test program behaves the same whether CTest or a developer starts it.

#include <cstdlib>

// Allocation stacks use the frame-pointer unwinder: the slow one takes the unwinder's
// lock inside malloc and deadlocks when Mesa's shader JIT registers frames.
// The sanitizer's record of the dynamic TLS blocks of loaded libraries (its __tls_get_addr
// interception) is off: when a block happens to start 16 bytes into a page, the record takes
// the heap chunk's header for an old C library's block header and keeps a made-up range,
// whose scan at exit crashes the leak checker's tracer ("Tracer caught signal 11"). Without
// the record those blocks are no roots of their own: what only they point to would be
// reported as a leak, never hidden.
// memcmp is not intercepted: the interpreter, built without the sanitizer, compares each string it
// makes with those of its hash chain through memcmp, and the interceptor's checks of both ranges
// made a walk along long chains twice as dear beside reading and parsing a file's text as in the
// optimised build: the measure of a load would stop in this build what it lets through there.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:fast_unwind_on_malloc=1:intercept_tls_get_addr=0:intercept_memcmp=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks inside the system libraries that the tests load, listed in the one suppressions file
// that the real program's runs use as well.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KORV_LSAN_SUPPRESSIONS;
}

namespace {

// Sound tests run on OpenAL Soft's null output unless a test chooses another.
const bool soundOutputChosen = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// Mesa's software rasterizer draws on the calling thread: rasterizer threads still running at
// exit can make the leak checker's stop-the-world tracer fail.
const bool rasterizerThreadsChosen = setenv("LP_NUM_THREADS", "0", 0) == 0;

} // namespace
