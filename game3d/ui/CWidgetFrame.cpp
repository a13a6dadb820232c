/*
 * Covers the widget with up to nine cells of the image's sheet, each drawn as its own quad. Draw
 * takes the cell size from the texture and the grid, lays out three bands along each axis, and
 * combines a row band with a column band for every part. The one shape is reused for all parts.
 */
#include "game3d/ui/CWidgetFrame.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/ui/CShape.h"

#include <algorithm>

namespace Hollo3D {

namespace {

// One band across the frame: where it starts, how long it is, and the cell (or cell step) it shows.
struct FrameBand {
    float start;
    float length;
    int cell;
};

}  // namespace

CWidgetFrame::CWidgetFrame(CWinUI* owner) : CWidgetPicture(owner) {
    m_nType = kTagFrame;
}

CWidget* CWidgetFrame::Clone(uint32_t uid) {
    auto* clone = new CWidgetFrame(m_pOwner);
    clone->CopyPictureFrom(*this, uid);
    return clone;
}

void CWidgetFrame::Draw() {
    if (m_pImage == nullptr || m_pImage->m_pTexture == nullptr) {
        CWidget::Draw();
        return;
    }
    const int columns = GetColumns();
    const int rows = GetRows();
    const float cellWidth = static_cast<float>(m_pImage->m_pTexture->m_nWidth) / static_cast<float>(columns);
    const float cellHeight = static_cast<float>(m_pImage->m_pTexture->m_nHeight) / static_cast<float>(rows);
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    // The row and column cells add up to a cell number. In a 3 x 3 sheet the bottom right part is
    // 6 + 2 = 8. With 32-pixel cells and a width of 200, the column bands start at 0, 32 and 168,
    // and the middle one is 136 long.
    const FrameBand rowBands[3] = {
        {0.0f, cellHeight, 0},
        {cellHeight, h - 2.0f * cellHeight, columns},
        {h - cellHeight, cellHeight, (rows - 1) * columns},
    };
    const FrameBand columnBands[3] = {
        {0.0f, cellWidth, 0},
        {cellWidth, w - 2.0f * cellWidth, 1},
        {w - cellWidth, cellWidth, columns - 1},
    };
    // A sheet with one column has to stop after the first column band, as cell 1 would already
    // belong to the next row.
    const int rowCount = std::min(rows, 3);
    const int columnCount = std::min(columns, 3);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            if (!SetSpriteFrame(rowBands[r].cell + columnBands[c].cell)) {
                continue;
            }
            m_pShape->BuildRoundRect(columnBands[c].start, rowBands[r].start, columnBands[c].length, rowBands[r].length,
                                     0.0f);
            m_pImage->Render(m_pShape);
            // SetSpriteFrame maps the next cell from the full-size quad, so the quad is restored
            // after each part.
            m_pShape->BuildRoundRect(0.0f, 0.0f, w, h, 0.0f);
        }
    }
}

}  // namespace Hollo3D
