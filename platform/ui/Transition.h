#pragma once
// Presentations end on the main queue: an animated one after kTransitionDuration seconds of
// plat::Clock, a plain one on the next main-queue turn.

#include <functional>

namespace plat::ui {

inline constexpr double kTransitionDuration = 0.3;

void afterTransition(bool animated, std::function<void()> block);

}  // namespace plat::ui
