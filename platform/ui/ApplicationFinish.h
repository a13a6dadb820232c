#pragma once
// The rest of the program's quit once the application has terminated (ApplicationMain returned):
// the main run loop turns while goodbyes are on their way (plat::Farewells), for at most `grace`
// seconds of plat::Clock and not at all when none is; then `tearDown` lets the app's own objects
// go, and what their ends still send has the rest of the grace. Answers the clock time at which
// the grace ends. Main thread.

#include <functional>

namespace plat::ui {

double ApplicationFinish(double grace, const std::function<void()>& tearDown);

}  // namespace plat::ui
