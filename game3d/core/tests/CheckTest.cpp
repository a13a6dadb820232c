// A failed check names the expression, the function and the file, and ends the process.

#include "game3d/core/Check.h"

#include <gtest/gtest.h>

namespace Hollo3D {
namespace {

int checkedHalf(int even) {
    HOLLO_CHECK(even % 2 == 0 && "odd numbers have no half");
    return even / 2;
}

TEST(CheckDeathTest, AFailedCheckReportsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(checkedHalf(4), 2);
    EXPECT_DEATH(checkedHalf(3),
                 "Assertion failed: \\(even % 2 == 0 && \"odd numbers have no half\"\\), function checkedHalf, "
                 "file .*CheckTest.cpp, line [0-9]+");
}

}  // namespace
}  // namespace Hollo3D
