#include "engine/base/Director.h"

// The statistics display. No labels are made yet, so nothing is shown or measured.

namespace lumo2d {

void Director::createStatsLabel() {}

void Director::showStats() {}

void Director::calculateMPF() {}

}  // namespace lumo2d
