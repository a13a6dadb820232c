/*
 * Small value types for passing colours around, with defaulted memberwise equality. The converting
 * constructors are not explicit, so a Color4F can be handed over where a Color4B is expected, and
 * a Color4B where a Color3B is. The forward declarations let the types name each other; bodies
 * that read the other type's members come after both are complete.
 */
#pragma once
// The engine's colour types: bytes with and without alpha, and floats from 0 to 1, with their named
// constants. A float colour turns into bytes by truncation; a component outside 0..1 saturates.

#include <cstdint>

namespace lumo2d {

struct Color4B;
struct Color4F;

struct Color3B {
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr Color3B(const Color4B& color);  // drops alpha

    bool operator==(const Color3B&) const = default;
    // Compares against all four bytes: {255, 0, 0} differs from {255, 0, 0, 128} although the
    // colour parts match.
    bool operator!=(const Color4B& other) const;  // also true when the other is not opaque

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    // Only declared here, because the class is still incomplete at this point; the inline
    // constexpr definitions below give the values and may sit in a header included many times.
    static const Color3B WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4B {
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    Color4B(const Color4F& color);

    bool operator==(const Color4B&) const = default;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    // Alpha starts at 0, so a default-made colour is transparent black, not opaque.
    uint8_t a = 0;

    static const Color4B WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

struct Color4F {
    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const Color4F&) const = default;

    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    static const Color4F WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

constexpr Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

inline bool Color3B::operator!=(const Color4B& other) const {
    return r != other.r || g != other.g || b != other.b || other.a != 255;
}

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::YELLOW{1, 1, 0, 1};
inline constexpr Color4F Color4F::GREEN{0, 1, 0, 1};
inline constexpr Color4F Color4F::BLUE{0, 0, 1, 1};
inline constexpr Color4F Color4F::RED{1, 0, 0, 1};
inline constexpr Color4F Color4F::MAGENTA{1, 0, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};
// Half of 255 is 127.5, which truncates to the 127 of the byte constants.
inline constexpr Color4F Color4F::ORANGE{1, 0.5f, 0, 1};
// 0.65 * 255 is 165.75, a little under the 166 of the byte constants, so the greys are close but
// not exact counterparts.
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1};

}  // namespace lumo2d
