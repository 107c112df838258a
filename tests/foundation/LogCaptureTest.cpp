#include "KorvLogCapture.h"
#include "KorvLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Korvid::LogCapture;
using Korvid::Logger;
using Lines = std::vector<std::string>;

// A capture keeps what its thread logs, line by line, and of nested ones the innermost keeps
// the lines logged while it lives; another thread's lines and those after it ends are written.
TEST(LogCapture, KeepsTheLinesItsThreadLogsWhileItLives)
{
    testing::internal::CaptureStderr();
    Lines outerLines;
    Lines innerLines;
    {
        const LogCapture outer;
        Logger::log("first %d\n", 1);
        {
            const LogCapture inner;
            Logger::log("inner, ");
            Logger::log("%s\nand a last without its end", "one line");
            std::thread([] { Logger::log("from another thread\n"); }).join();
            innerLines = inner.lines();
        }
        Logger::log("second\n");
        outerLines = outer.lines();
    }
    Logger::log("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "from another thread\nafter\n");
    EXPECT_EQ(innerLines, (Lines{"inner, one line", "and a last without its end"}));
    EXPECT_EQ(outerLines, (Lines{"first 1", "second"}));
}
