#pragma once
// A small 2D polygon that widgets draw through: vertex positions with texture coordinates, a GL
// primitive (a fan for filled shapes, a line loop for outlines) and a fill and a line colour,
// packed R first. BuildRoundRect lays the vertices out as a rectangle with rounded corners.

#include <cstdint>
#include <vector>

namespace Hollo3D {

struct SPoint2D {
    float x = 0.0f;
    float y = 0.0f;
};

class CShape {
public:
    // At least one vertex; all positions and texture coordinates start at (0, 0).
    CShape(int numVert, int primitive);

    // n = 4: the plain rectangle. n >= 8 and a multiple of 4: n / 4 vertices per corner arc,
    // clockwise on screen from the left end of the top-left arc, the radius limited to half the
    // smaller side. A rectangle without area gets a marker quad. Other counts leave the vertices.
    void BuildRoundRect(float x, float y, float width, float height, float radius);
    // For a 4-vertex shape: (u, v), (u + width, v), (u + width, v + height), (u, v + height).
    void SetTexRect(float u, float v, float width, float height);
    // Every vertex gets ((x + dx) / sx, (y + dy) / sy).
    void SetTexFromPositions(float dx, float dy, float sx, float sy);

    uint32_t m_nColor;      // fill, yellow at first
    uint32_t m_nColorLine;  // outline, blue at first
    uint32_t m_nPrimitive;
    int32_t m_nNumVert;
    std::vector<SPoint2D> m_vVert;
    std::vector<SPoint2D> m_vTex;
};

}  // namespace Hollo3D
