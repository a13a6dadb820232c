/*
 * Waits for farewells before and after the teardown, both against one deadline.
 */
#include "platform/ui/ApplicationFinish.h"

#include "platform/core/Clock.h"
#include "platform/core/Farewells.h"

#include <algorithm>

namespace plat::ui {

double ApplicationFinish(double grace, const std::function<void()>& tearDown) {
    const double graceEnds = Clock::now() + grace;
    Farewells::runUntilGone(grace);
    if (tearDown) {
        tearDown();
    }
    // With a grace of 5 and 7 seconds gone, the clamp passes 0, not -2.
    Farewells::runUntilGone(std::max(0.0, graceEnds - Clock::now()));
    return graceEnds;
}

}  // namespace plat::ui
