/*
 * Turns a position, two skews and two scales into a 2D matrix and back. nodeToAffineTransform and
 * affineTransformToNode do the trigonometry, and the Mat4 versions and relativeToParent go through
 * them. No state is kept between calls. addNode and subtractNode work field by field without a
 * matrix, so they serve differences of records, not nested transforms.
 */
#include "engine/studio/armature/TransformMath.h"

#include <cmath>

namespace lumostudio {

using lumo2d::AffineTransform;

namespace {

constexpr float kHalfPiFloat = 1.5707964f;

// Multiplies in double and rounds to float once, at the end.
float matrixProduct(float factor, double value) {
    return static_cast<float>(static_cast<double>(factor) * value);
}

}  // namespace

void TransformMath::nodeToAffineTransform(const BaseData& node, AffineTransform& matrix) {
    if (node.skewX == -node.skewY) {
        // A pure rotation: one sine and cosine serve all four.
        const double sine = std::sin(static_cast<double>(node.skewX));
        const double cosine = std::cos(static_cast<double>(node.skewX));
        matrix.a = matrixProduct(node.scaleX, cosine);
        // Here skewY is -skewX, so sin(skewY) is -sine: with skewX 0.5 and skewY -0.5 this is
        // scaleX * sin(-0.5), the same as the general branch gives.
        matrix.b = matrixProduct(node.scaleX, -sine);
        matrix.c = matrixProduct(node.scaleY, sine);
        matrix.d = matrixProduct(node.scaleY, cosine);
    } else {
        matrix.a = matrixProduct(node.scaleX, std::cos(static_cast<double>(node.skewY)));
        matrix.b = matrixProduct(node.scaleX, std::sin(static_cast<double>(node.skewY)));
        matrix.c = matrixProduct(node.scaleY, std::sin(static_cast<double>(node.skewX)));
        matrix.d = matrixProduct(node.scaleY, std::cos(static_cast<double>(node.skewX)));
    }
    matrix.tx = node.x;
    matrix.ty = node.y;
}

void TransformMath::nodeToMat4(const BaseData& node, lumo2d::Mat4& matrix) {
    AffineTransform affine;
    nodeToAffineTransform(node, affine);
    // Clears what the caller's matrix held before, as only six of its sixteen elements are written
    // below.
    matrix = lumo2d::Mat4::IDENTITY;
    matrix.m[0] = affine.a;
    matrix.m[1] = affine.b;
    matrix.m[4] = affine.c;
    matrix.m[5] = affine.d;
    matrix.m[12] = affine.tx;
    matrix.m[13] = affine.ty;
}

void TransformMath::affineTransformToNode(const AffineTransform& matrix, BaseData& node) {
    const lumo2d::Vec2 origin(matrix.tx, matrix.ty);
    lumo2d::Vec2 up = lumo2d::pointApplyAffineTransform({0.0f, 1.0f}, matrix);
    lumo2d::Vec2 right = lumo2d::pointApplyAffineTransform({1.0f, 0.0f}, matrix);
    // Without the translation, up is the matrix's (c, d) and right its (a, b), whose directions
    // give the two skews.
    up.subtract(origin);
    right.subtract(origin);

    // skewX is measured from the y axis: the identity sends up to (0, 1), whose angle is pi/2, and
    // so gives 0.
    node.skewX = -(std::atan2(up.y, up.x) - kHalfPiFloat);
    node.skewY = std::atan2(right.y, right.x);
    // Scales come back as lengths, so a negative scale returns positive with its skew turned by
    // half a circle.
    node.scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    node.scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    node.x = matrix.tx;
    node.y = matrix.ty;
}

void TransformMath::mat4ToNode(const lumo2d::Mat4& matrix, BaseData& node) {
    affineTransformToNode(lumo2d::affineTransformFromMat4(matrix), node);
}

void TransformMath::relativeToParent(BaseData& node, const BaseData& parent) {
    AffineTransform own;
    AffineTransform parentMatrix;
    nodeToAffineTransform(node, own);
    nodeToAffineTransform(parent, parentMatrix);
    // The order matters: a point goes through the node's own matrix first and then out of the
    // parent's. Both matrices are built before node is overwritten.
    affineTransformToNode(lumo2d::affineTransformConcat(own, lumo2d::affineTransformInvert(parentMatrix)), node);
}

// Scales are summed, not multiplied, so a source that changes nothing has scale 0, not 1.
void TransformMath::addNode(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformMath::subtractNode(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

}  // namespace lumostudio
