#pragma once
// The photo views' tests run in their own app home, on the manual clock, with a fresh driver.

#include "platform/core/ManualClock.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

class PhotoUiFixture : public ::testing::Test {
protected:
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
};
