/*
 * Checks the engine's log function through captured standard output: its prefix and newline, its
 * length limit, and which threads' lines are also queued for the console.
 */
#include "engine/base/Log.h"

#include "engine/base/Console.h"
#include "engine/base/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace lumo2d {
namespace {

TEST(EngineLog, WritesOnePrefixedLineAndMakesNoDirector) {
    ASSERT_EQ(Director::getExistingInstance(), nullptr);
    ::testing::internal::CaptureStdout();
    log("x=%d", 5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumo2d: x=5\n");
    EXPECT_EQ(Director::getExistingInstance(), nullptr);
}

TEST(EngineLog, CutsLongTextsTo16380Characters) {
    // The limit covers the message alone; the prefix and the newline are added on top of the 16380
    // characters.
    std::string text(20000, 'a');
    ::testing::internal::CaptureStdout();
    log("%s", text.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumo2d: " + std::string(16380, 'a') + "\n");
}

TEST(EngineLog, ForwardsToTheConsoleOnlyFromTheMainThread) {
    Director* director = Director::getInstance();
    director->getConsole()->setSendDebugStrings(true);
    ::testing::internal::CaptureStdout();
    log("main");
    std::thread([] { log("worker"); }).join();
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("lumo2d: worker\n"), std::string::npos);
    // The worker's line reached standard output but is missing here, and the queued text carries
    // no prefix.
    EXPECT_EQ(director->getConsole()->queuedDebugStrings(), std::vector<std::string>{"main\n"});
    director->end();
    // The director is destroyed in the loop after end().
    director->mainLoop();
    EXPECT_EQ(Director::getExistingInstance(), nullptr);
}

}  // namespace
}  // namespace lumo2d
