#pragma once
// The window plumbing the engine demos share: a window host with a 640 x 360 engine view (the mouse
// as one finger, the keyboard as text), the director running the scene the demo makes, for the
// given number of seconds; then the frames shown are printed under the demo's name.

#include "engine/2d/Scene.h"

#include <functional>

namespace demo {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Answers the program's exit code.
int runEngineDemo(const char* title, const char* name, double seconds,
                  const std::function<lumo2d::Scene*()>& makeScene);

}  // namespace demo
