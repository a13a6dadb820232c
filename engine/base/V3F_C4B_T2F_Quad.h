#pragma once
// The textured quad shared by atlases, the renderer's quad batches and sprite-like nodes: four
// 24-byte vertices (top-left, bottom-left, top-right, bottom-right), 96 bytes in all.

#include "engine/base/Color.h"
#include "engine/base/Vec3.h"

namespace lumo2d {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Copies corner by corner (the implicit member-wise copy).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24);
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96);

}  // namespace lumo2d
