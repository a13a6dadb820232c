/*
 * Lays out a fixed number of 2D vertices and gives them texture coordinates. The constructor sets
 * the count and the size of both arrays, and BuildRoundRect writes positions going once round the
 * edge. The texture methods then fill the second array, either from a given rectangle or from
 * those positions, so in the latter case the positions must be laid out first.
 */
#include "game3d/ui/CShape.h"

#include "game3d/core/Check.h"
#include "game3d/core/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Hollo3D {

namespace {

// (cos, -sin) of a quarter-turn angle, exact at the whole quarters.
SPoint2D quarterTurn(float quarters) {
    // The whole quarters are answered directly because the float cosine of a quarter turn is a
    // tiny non-zero number, which would push the arc ends off the straight sides.
    if (quarters == 0.0f) {
        return {1.0f, 0.0f};
    }
    if (quarters == 1.0f) {
        return {0.0f, -1.0f};
    }
    if (quarters == -1.0f) {
        return {0.0f, 1.0f};
    }
    if (quarters == 2.0f || quarters == -2.0f) {
        return {-1.0f, 0.0f};
    }
    const float angle = quarters * std::numbers::pi_v<float> / 2.0f;
    return {std::cos(angle), -std::sin(angle)};
}

}  // namespace

CShape::CShape(int numVert, int primitive)
    : m_nColor(ColorToBytes(Vector4(1.0f, 1.0f, 0.0f, 1.0f))),
      m_nColorLine(ColorToBytes(Vector4(0.0f, 0.0f, 1.0f, 1.0f))),
      m_nPrimitive(static_cast<uint32_t>(primitive)),
      m_nNumVert(numVert) {
    HOLLO_CHECK(numVert >= 1);
    m_vVert.resize(static_cast<size_t>(numVert));
    m_vTex.resize(static_cast<size_t>(numVert));
}

void CShape::BuildRoundRect(float x, float y, float width, float height, float radius) {
    const int n = m_nNumVert;
    if (n == 4) {
        m_vVert[0] = {x, y};
        m_vVert[1] = {x + width, y};
        m_vVert[2] = {x + width, y + height};
        m_vVert[3] = {x, y + height};
        return;
    }
    if (n < 4) {
        return;
    }
    const float shortSide = std::min(std::fabs(width), std::fabs(height));
    if (shortSide == 0.0f) {
        const float r = std::fabs(radius);
        m_vVert[0] = {x, y};
        m_vVert[1] = {x + width, y};
        m_vVert[2] = {x + width + r / 2.0f, y + r};
        m_vVert[3] = {x - r / 2.0f, y + r};
        // The spare vertices collapse onto the first, so in a fan they add only triangles without
        // area.
        std::fill(m_vVert.begin() + 4, m_vVert.end(), m_vVert[0]);
        return;
    }
    if (n % 4 != 0) {
        return;
    }
    const int perCorner = n / 4;
    float r = std::min(radius, shortSide / 2.0f);
    // Written as a negated test so that a NaN radius becomes 0 as well as a negative one.
    if (!(r > 0.0f)) {
        r = 0.0f;
    }
    const float sx = width > 0.0f ? 1.0f : -1.0f;
    const float sy = height > 0.0f ? 1.0f : -1.0f;
    const SPoint2D centres[4] = {
        {x + sx * r, y + sy * r},
        {x + width - sx * r, y + sy * r},
        {x + width - sx * r, y + height - sy * r},
        {x + sx * r, y + height - sy * r},
    };
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < perCorner; ++j) {
            // Corner k sweeps from 2 - k down to 1 - k quarter turns. With n = 12, a 100 x 50
            // rectangle at (0, 0) and r = 10, corner 0 takes 2, 1.5 and 1, giving (0, 10), (2.9,
            // 2.9) and (10, 0). n is at least 8 here, so perCorner - 1 is not zero.
            const float quarters =
                static_cast<float>(2 - k) - static_cast<float>(j) / static_cast<float>(perCorner - 1);
            const SPoint2D offset = quarterTurn(quarters);
            m_vVert[static_cast<size_t>(k * perCorner + j)] = {centres[k].x + r * sx * offset.x,
                                                               centres[k].y + r * sy * offset.y};
        }
    }
}

void CShape::SetTexRect(float u, float v, float width, float height) {
    if (m_nNumVert != 4) {
        return;
    }
    m_vTex[0] = {u, v};
    m_vTex[1] = {u + width, v};
    m_vTex[2] = {u + width, v + height};
    m_vTex[3] = {u, v + height};
}

void CShape::SetTexFromPositions(float dx, float dy, float sx, float sy) {
    for (int i = 0; i < m_nNumVert; ++i) {
        m_vTex[static_cast<size_t>(i)] = {(m_vVert[static_cast<size_t>(i)].x + dx) / sx,
                                          (m_vVert[static_cast<size_t>(i)].y + dy) / sy};
    }
}

}  // namespace Hollo3D
