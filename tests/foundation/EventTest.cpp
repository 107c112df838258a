/*
 * Checks a new Event's starting state, with and without a code, and that a subclass can set its
 * type string from its own constructor.
 */
#include "KorvEvent.h"

#include <gtest/gtest.h>

using namespace Korvid;

namespace {

class NamedEvent : public Event {
public:
    NamedEvent() { eventType = "NamedEvent"; }
};

} // namespace

TEST(Event, StartsUnsentWithDeleteOnDispatchSet)
{
    Event plain;
    EXPECT_TRUE(plain.deleteOnDispatch);
    EXPECT_EQ(plain.getEventCode(), 0);
    EXPECT_EQ(plain.getDispatcher(), nullptr);
    EXPECT_STREQ(plain.getEventType().c_str(), "");

    // Passing a code leaves deleteOnDispatch at true.
    Event coded(EVENT_COMPLETE);
    EXPECT_TRUE(coded.deleteOnDispatch);
    EXPECT_EQ(coded.getEventCode(), 256);
}

TEST(Event, SubclassNamesItsType)
{
    NamedEvent event;
    EXPECT_STREQ(event.getEventType().c_str(), "NamedEvent");
}
