// Colours kept in the user defaults as keyed archives.

#include "app/photos/ZorkonUserDefaults.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

// One key passes through every state in turn: absent, stored, undecodable, wrongly typed. Each
// step overwrites the last.
TEST(ZorkonUserDefaults, ColoursComeBackAsStoredAndBlackOtherwise) {
    TestHome home;
    auto& defaults = plat::UserDefaults::standard();
    EXPECT_EQ(Zorkon::colorForKey(defaults, "kZKStrokeColor"), plat::Color::blackColor());

    // All four parts differ, so a swapped or dropped one, alpha included, would fail the
    // comparison.
    const plat::Color translucent{0.25, 0.5, 0.75, 0.3};
    Zorkon::setColor(defaults, translucent, "kZKStrokeColor");
    plat::UserDefaults::resetForTesting();  // read back from the file
    EXPECT_EQ(Zorkon::colorForKey(plat::UserDefaults::standard(), "kZKStrokeColor"), translucent);

    // Bytes that are no keyed archive, then a plain string: both read as black.
    plat::UserDefaults::standard().setData({'n', 'o', 't'}, "kZKStrokeColor");
    EXPECT_EQ(Zorkon::colorForKey(plat::UserDefaults::standard(), "kZKStrokeColor"), plat::Color::blackColor());
    plat::UserDefaults::standard().setString("red", "kZKStrokeColor");
    EXPECT_EQ(Zorkon::colorForKey(plat::UserDefaults::standard(), "kZKStrokeColor"), plat::Color::blackColor());
}

}  // namespace
