#pragma once
// The one rule by which quads are batched for drawing: a new drawing joins, scanning back from the
// newest batch, the first batch of its material, unless a batch passed on the way holds something
// the drawing overlaps; then it opens a batch of its own. So every pixel still sees its quads in
// their order. The renderer's gather of quad commands and the armatures' skins both batch so; they
// differ only in what counts as one material and as an overlap.

#include "engine/base/V3F_C4B_T2F_Quad.h"

#include <algorithm>
#include <cstddef>

namespace lumo2d {

// Bounds in x and y.
struct BatchBounds {
    float left;
    float bottom;
    float right;
    float top;

    static BatchBounds of(const V3F_C4B_T2F_Quad& quad) {
        BatchBounds bounds{quad.bl.vertices.x, quad.bl.vertices.y, quad.bl.vertices.x, quad.bl.vertices.y};
        for (const V3F_C4B_T2F* vertex : {&quad.br, &quad.tr, &quad.tl}) {
            bounds.join({vertex->vertices.x, vertex->vertices.y, vertex->vertices.x, vertex->vertices.y});
        }
        return bounds;
    }
    void join(const BatchBounds& other) {
        left = std::min(left, other.left);
        bottom = std::min(bottom, other.bottom);
        right = std::max(right, other.right);
        top = std::max(top, other.top);
    }
    // Whether the two share a point: touching counts.
    bool touches(const BatchBounds& other) const {
        return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
    }
    // Whether the two share area: more than an edge or a point.
    bool sharesArea(const BatchBounds& other) const {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

// The batch from [first, end) that a drawing joins, or `end` for a batch of its own.
// `sameMaterial(i)`: batch i draws as the drawing does; `overlaps(i)`: batch i holds something the
// drawing overlaps.
template <typename SameMaterial, typename Overlaps>
size_t batchToJoin(size_t first, size_t end, SameMaterial sameMaterial, Overlaps overlaps) {
    for (size_t i = end; i > first; --i) {
        if (sameMaterial(i - 1)) {
            return i - 1;
        }
        if (overlaps(i - 1)) {
            break;
        }
    }
    return end;
}

}  // namespace lumo2d
