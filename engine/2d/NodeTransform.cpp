/*
 * Builds a node's matrix from its fields and derives the inverse, world and affine forms from it.
 * getNodeToParentTransform is the source of the others: the inverse is cached beside it, while
 * world forms walk up the parents at each call. Point conversion and the bounding box rest on
 * these getters, so they see field changes once the transform has been marked dirty.
 */
#include "engine/2d/Node.h"

#include <cmath>

namespace lumo2d {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

const Mat4& Node::getNodeToParentTransform() const {
    if (!m_transformDirty) {
        return m_transform;
    }
    float x = m_position.x;
    float y = m_position.y;
    float z = m_positionZ;
    if (m_ignoreAnchorPointForPosition) {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }

    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (m_rotationZ_X != 0 || m_rotationZ_Y != 0) {
        cx = std::cos(m_rotationZ_X * kDegreesToRadians);
        // The negated sine makes positive angles turn clockwise with y up.
        sx = std::sin(m_rotationZ_X * -kDegreesToRadians);
        cy = std::cos(m_rotationZ_Y * kDegreesToRadians);
        sy = std::sin(m_rotationZ_Y * -kDegreesToRadians);
    }
    bool needsSkew = m_skewX != 0 || m_skewY != 0;
    Vec2 anchorPoint(m_anchorPointInPoints.x * m_scaleX, m_anchorPointInPoints.y * m_scaleY);
    bool hasAnchor = !m_anchorPointInPoints.equals(Vec2::ZERO);

    // Moves the origin so that the turned and scaled anchor lands on the position. Position (100,
    // 100), anchor (5, 5) and scale 2 without rotation put the origin at (90, 90). With skew this
    // waits, since the skew still changes the axes.
    if (!needsSkew && hasAnchor) {
        x += sx * anchorPoint.y - cy * anchorPoint.x;
        y += -sy * anchorPoint.x - cx * anchorPoint.y;
    }

    float* m = m_transform.m;
    for (int i = 0; i < 16; ++i) {
        m[i] = 0;
    }
    m[0] = cy * m_scaleX;
    m[1] = sy * m_scaleX;
    m[4] = -sx * m_scaleY;
    m[5] = cx * m_scaleY;
    m[10] = m_scaleZ;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1;

    // Brackets the two tilts between a shift by the scaled anchor and its reverse. Without a tilt
    // the pair cancels, apart from rounding.
    if (!m_ignoreAnchorPointForPosition) {
        m_transform.translate(anchorPoint.x, anchorPoint.y, 0);
    }
    if (m_rotationY != 0) {
        Mat4 rotY;
        Mat4::createRotationY(m_rotationY * kDegreesToRadians, &rotY);
        m_transform = m_transform * rotY;
    }
    if (m_rotationX != 0) {
        Mat4 rotX;
        Mat4::createRotationX(m_rotationX * kDegreesToRadians, &rotX);
        m_transform = m_transform * rotX;
    }
    if (!m_ignoreAnchorPointForPosition) {
        m_transform.translate(-anchorPoint.x, -anchorPoint.y, 0);
    }
    if (needsSkew) {
        Mat4 skewMatrix(1, std::tan(m_skewY * kDegreesToRadians), 0, 0, std::tan(m_skewX * kDegreesToRadians), 1, 0, 0,
                        0, 0, 1, 0, 0, 0, 0, 1);
        m_transform = m_transform * skewMatrix;
        if (hasAnchor) {
            // Uses the unscaled anchor because m[0], m[1], m[4] and m[5] already carry the scale,
            // along with rotation and skew.
            m[12] += m[0] * -m_anchorPointInPoints.x + m[4] * -m_anchorPointInPoints.y;
            m[13] += m[1] * -m_anchorPointInPoints.x + m[5] * -m_anchorPointInPoints.y;
        }
    }
    if (m_useAdditionalTransform) {
        // Multiplied on the right, so a point passes through the extra matrix before the node's
        // own placement.
        m_transform = m_transform * m_additionalTransform;
    }
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return affineTransformFromMat4(getNodeToParentTransform());
}

// Leaves position, scale and rotation fields as they were. The given matrix therefore holds until
// the transform is next marked dirty, when a rebuild from those fields replaces it.
void Node::setNodeToParentTransform(const Mat4& transform) {
    m_transform = transform;
    m_transformDirty = false;
    m_transformUpdated = true;
    // The inverse must follow the new placement.
    m_inverseDirty = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    if (m_inverseDirty) {
        // Rebuild first, or the inverse would describe the placement before the last change.
        m_inverse = getNodeToParentTransform().getInversed();
        m_inverseDirty = false;
    }
    return m_inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return affineTransformFromMat4(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        // The child's transform comes first here, the reverse of the Mat4 product above.
        t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

// Covers the node's own content size, in the parent's coordinates; children are not counted. A 20
// by 10 node at scale 2 without rotation or skew gives 40 by 20.
Rect Node::getBoundingBox() const {
    Rect rect(0, 0, m_contentSize.width, m_contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform == nullptr) {
        m_useAdditionalTransform = false;
    } else {
        m_additionalTransform = *additionalTransform;
        m_useAdditionalTransform = true;
    }
    markTransformDirty();
}

// Takes the point at z 0 and drops the resulting z. For a parentless node whose matrix just moves
// by (100, 50), world (110, 60) becomes (10, 10).
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 point(worldPoint.x, worldPoint.y, 0);
    Vec3 result;
    getWorldToNodeTransform().transformPoint(point, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 point(nodePoint.x, nodePoint.y, 0);
    Vec3 result;
    getNodeToWorldTransform().transformPoint(point, &result);
    return Vec2(result.x, result.y);
}

}  // namespace lumo2d
