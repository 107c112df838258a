#include "KorvEvent.h"

namespace Korvid {

Event::Event() = default;

Event::Event(int code)
    : eventCode(code)
{
}

Event::~Event() = default;

} // namespace Korvid
