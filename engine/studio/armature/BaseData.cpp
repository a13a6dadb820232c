/*
 * Does the arithmetic on transform and colour records: copying one, forming the difference between
 * two, and converting the colour channels to and from Color4B.
 */
#include "engine/studio/armature/BaseData.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace lumostudio {

namespace {

constexpr float kTwoPiFloat = 6.2831855f;

// Brings one skew change into [-pi, pi] by at most one turn each way.
float shorterTurn(float value) {
    if (static_cast<double>(value) > std::numbers::pi) {
        value -= kTwoPiFloat;
    }
    if (static_cast<double>(value) < -std::numbers::pi) {
        value += kTwoPiFloat;
    }
    return value;
}

}  // namespace

void BaseData::copy(const BaseData& node) {
    x = node.x;
    y = node.y;
    zOrder = node.zOrder;
    skewX = node.skewX;
    skewY = node.skewY;
    scaleX = node.scaleX;
    scaleY = node.scaleY;
    tweenRotate = node.tweenRotate;
    useColorInfo = node.useColorInfo;
    a = node.a;
    r = node.r;
    g = node.g;
    b = node.b;
}

void BaseData::subtract(const BaseData& from, const BaseData& to, bool limit) {
    x = to.x - from.x;
    y = to.y - from.y;
    skewX = to.skewX - from.skewX;
    skewY = to.skewY - from.skewY;
    scaleX = to.scaleX - from.scaleX;
    scaleY = to.scaleY - from.scaleY;

    // The record's own flag is read too, so a difference record that is reused goes on computing
    // colours once they were on.
    if (useColorInfo || from.useColorInfo || to.useColorInfo) {
        a = to.a - from.a;
        r = to.r - from.r;
        g = to.g - from.g;
        b = to.b - from.b;
        useColorInfo = true;
    } else {
        a = r = g = b = 0;
        useColorInfo = false;
    }

    // From skewY 3.0 to -3.0 the raw change is -6.0, which becomes about 0.283. The whole turns
    // must be added after this step, or the folding would take one of them off again.
    if (limit) {
        skewX = shorterTurn(skewX);
        skewY = shorterTurn(skewY);
    }

    if (to.tweenRotate != 0.0f) {
        const double turns = static_cast<double>(to.tweenRotate) * std::numbers::pi * 2.0;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void BaseData::setColor(const lumo2d::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

lumo2d::Color4B BaseData::getColor() const {
    // The casts wrap and do not clamp: 300 comes out as 44 and -1 as 255.
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

}  // namespace lumostudio
