#pragma once
// Conversions between a transform record and a 2D matrix, shared by bones, displays, the tween and
// the XML reader. A record's matrix is a = scaleX cos(skewY), b = scaleX sin(skewY),
// c = scaleY sin(skewX), d = scaleY cos(skewX), tx = x, ty = y. Back from a matrix, skewY comes out
// in (-pi, pi] and skewX in (-pi/2, 3pi/2]; zOrder, tweenRotate and colours are left alone.

#include "engine/base/AffineTransform.h"
#include "engine/base/Mat4.h"
#include "engine/studio/armature/BaseData.h"

namespace lumostudio {

class TransformMath {
public:
    TransformMath() = delete;

    static void nodeToAffineTransform(const BaseData& node, lumo2d::AffineTransform& matrix);
    // The identity with the record's matrix in elements 0, 1, 4, 5, 12 and 13.
    static void nodeToMat4(const BaseData& node, lumo2d::Mat4& matrix);
    static void affineTransformToNode(const lumo2d::AffineTransform& matrix, BaseData& node);
    static void mat4ToNode(const lumo2d::Mat4& matrix, BaseData& node);

    // Re-expresses node, given in the parent's outer space, in the parent's own space. A parent
    // with a singular matrix gives non-finite values.
    static void relativeToParent(BaseData& node, const BaseData& parent);

    // Position, skews and scales of target += (or -=) those of source.
    static void addNode(BaseData& target, const BaseData& source);
    static void subtractNode(BaseData& target, const BaseData& source);
};

}  // namespace lumostudio
