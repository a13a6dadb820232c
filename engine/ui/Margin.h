#pragma once
// The space a layout manager leaves around a widget, in points: left, top, right, bottom.

namespace lumo2d::ui {

class Margin {
public:
    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    static const Margin ZERO;

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Constant-initialised: ready before any start-up code reads it.
inline constexpr Margin Margin::ZERO{};

}  // namespace lumo2d::ui
