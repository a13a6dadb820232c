// Skins move into an earlier batch only past quads they do not overlap: the overlap test itself.

#include "engine/studio/armature/SkinBatcher.h"

#include <gtest/gtest.h>

namespace lumostudio {
namespace {

// A parallelogram: corner (x, y), width w and height h, its top edge shifted right by `lean`.
lumo2d::V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, float lean = 0) {
    lumo2d::V3F_C4B_T2F_Quad q;
    q.bl.vertices = {x, y, 0};
    q.br.vertices = {x + w, y, 0};
    q.tr.vertices = {x + w + lean, y + h, 0};
    q.tl.vertices = {x + lean, y + h, 0};
    return q;
}

TEST(SkinBatcher, QuadsOverlapOnlyWhenTheyShareArea) {
    struct Case {
        const char* what;
        lumo2d::V3F_C4B_T2F_Quad a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"apart", quad(0, 0, 10, 10), quad(20, 0, 10, 10), false},
        {"sharing an edge", quad(0, 0, 10, 10), quad(10, 0, 10, 10), false},
        {"sharing a corner", quad(0, 0, 10, 10), quad(10, 10, 10, 10), false},
        {"crossing", quad(0, 0, 10, 10), quad(9, 5, 10, 10), true},
        {"one inside the other", quad(0, 0, 10, 10), quad(2, 2, 3, 3), true},
        // Leaning side by side: their boxes overlap, the shapes only touch along the slanted edge.
        {"leaning neighbours", quad(0, 0, 10, 10, 3), quad(10, 0, 10, 10, 3), false},
        {"leaning into the next", quad(0, 0, 10, 10, 3), quad(11, 0, 10, 10, 0), true},
        {"collapsed to a point", quad(5, 5, 0, 0), quad(0, 0, 10, 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinBatcher::overlap(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(SkinBatcher::overlap(c.b, c.a), c.overlap) << c.what << ", the other way";
    }
}

}  // namespace
}  // namespace lumostudio
