#include "platform/core/Assert.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

// A failed assertion carries the text, the file and the line it was written on.
TEST(Assert, FailureCarriesTextFileAndLine) {
    const int line = __LINE__ + 2;
    try {
        ZK_ASSERT(1 + 1 == 3, "Cannot register a duplicate handler");
        FAIL() << "no exception";
    } catch (const plat::ProgrammingError& e) {
        EXPECT_EQ(e.text(), "Cannot register a duplicate handler");
        EXPECT_NE(e.file().find("AssertAndLogTest.cpp"), std::string::npos);
        EXPECT_EQ(e.line(), line);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot register a duplicate handler (" + e.file() + ":" + std::to_string(line) + ")");
    }
    EXPECT_NO_THROW(ZK_ASSERT(true, "never"));
}

// The hook receives exactly the lines written, formatted, and the previous sink comes back after.
TEST(Log, CaptureSeesExactLines) {
    {
        plat::LogCapture capture;
        plat::log("HOST_CONTROL_ON");
        plat::logf("=== Server IP [%s] ===", "127.0.0.1");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"HOST_CONTROL_ON", "=== Server IP [127.0.0.1] ==="}));
        {
            plat::LogCapture inner;
            plat::log("inner");
            EXPECT_EQ(inner.lines(), std::vector<std::string>{"inner"});
        }
        plat::log("after");
        EXPECT_TRUE(capture.contains("after"));
        EXPECT_FALSE(capture.contains("inner"));
    }
    testing::internal::CaptureStderr();
    plat::log("to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

// Debug lines reach standard error only when asked for; a capture sees them either way. A line
// said once a run is written the first time only, and again for a new capture.
TEST(Log, DebugLinesOnlyWhenAskedAndOnceLinesOnce) {
    const bool before = plat::setDebugLogEnabled(false);
    testing::internal::CaptureStderr();
    plat::logDebug("Someone just selected button 0!");
    plat::logDebugf("New volume level of %f reported!", 1.0);
    plat::log("said");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "said\n");

    plat::setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    plat::logDebugf("device found!! %s", "Living");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "device found!! Living\n");
    plat::setDebugLogEnabled(false);

    {
        plat::LogCapture capture;
        plat::logDebug("viewDidDisappear");
        plat::logOnce("once");
        plat::logOnce("once");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"viewDidDisappear", "once"}));
    }
    testing::internal::CaptureStderr();
    plat::logOnce("once");
    plat::logOnce("another");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "another\n");
    plat::setDebugLogEnabled(before);
}
