#include "KorvEventHandler.h"

namespace Korvid {

EventHandler::~EventHandler() = default;

void EventHandler::handleEvent(Event*) {}

void EventHandler::secondaryHandler(Event*) {}

} // namespace Korvid
