/*
 * Brackets a save with linger_watch's begin and end, which a depth count limits to the outermost
 * save.
 */
#include "script_save.h"

#include "linger_watch.h"

namespace {

int saveDepth = 0;

} // namespace

script_save::script_save(const char* file)
    : saving("saving", file)
    , outermost(saveDepth++ == 0)
{
    if (outermost)
        linger_watch::saveBegins();
}

script_save::~script_save()
{
    --saveDepth;
    if (outermost)
        linger_watch::saveEnds();
}
