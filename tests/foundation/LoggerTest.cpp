/*
 * Captures the error stream to check that formatted messages arrive with no prefix or newline
 * added, and that conversion signs inside an argument are printed as they stand.
 */
#include "KorvLogger.h"

#include <gtest/gtest.h>

using Korvid::Logger;

TEST(Logger, WritesFormattedMessageToErrorStreamAddingNothing)
{
    testing::internal::CaptureStderr();
    Logger::log("value %d of %s", 7, "seven");
    Logger::log(" and on\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "value 7 of seven and on\n");
}

TEST(Logger, OutsideTextPassedAsArgumentIsNotInterpreted)
{
    testing::internal::CaptureStderr();
    Logger::log("%s\n", "100%s %n %d");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "100%s %n %d\n");
}
