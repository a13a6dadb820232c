#pragma once
// The transform and colour of a bone's rest pose or of one key frame. Skews are radians (a pure
// counter-clockwise turn by t has skewY = t and skewX = -t); colour channels are ints kept as they
// come, with 255 full; tweenRotate counts extra whole turns that a tween towards this record adds.

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace lumostudio {

class BaseData : public lumo2d::Ref {
public:
    BaseData() = default;
    ~BaseData() override = default;

    virtual void copy(const BaseData& node);
    // Makes this record the change from `from` to `to`. Colours count when any of the three records
    // uses them. With limit, each skew change takes the shorter way round; whole turns of
    // to.tweenRotate are then added to skewX and taken from skewY.
    virtual void subtract(const BaseData& from, const BaseData& to, bool limit);
    virtual void setColor(const lumo2d::Color4B& color);
    // Each channel truncated to its low 8 bits.
    virtual lumo2d::Color4B getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotate = 0.0f;
    bool useColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

}  // namespace lumostudio
