/*
 * Finds a widget by UID, carries its centre through the window's matrix into view points and taps
 * there. WindowToView() also serves the contrast checks, so both place a widget alike.
 */
#include "tests/support/game3d/WidgetTap.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/ui/CWinUI.h"
#include "tests/support/engine/EngineView.h"

namespace support {

std::optional<lumo2d::Vec2> WidgetCentre(Hollo3D::CWinUI& window, uint32_t uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(uid);
    if (widget == nullptr) {
        return std::nullopt;
    }
    return WindowToView(window, widget->m_fX + static_cast<float>(widget->m_nWidth) / 2.0f,
                        widget->m_fY + static_cast<float>(widget->m_nHeight) / 2.0f);
}

lumo2d::Vec2 WindowToView(Hollo3D::CWinUI& window, float x, float y) {
    // Brings the matrix up to date before it is used, so the point follows the window's present
    // place.
    window.RefreshMatrix();
    const Hollo3D::Vector4 ndc = window.m_matrix * Hollo3D::Vector4(x, y, 0.0f, 1.0f);
    const float scale = Hollo3D::CAppEngine::m_fContentScale;
    // Maps -1..1 to pixels and then to points: x = 0 at a width of 960 and scale 2 gives 240. The
    // y axis is flipped, so 1 becomes the top edge, 0.
    return lumo2d::Vec2((ndc.x + 1.0f) / 2.0f * static_cast<float>(Hollo3D::CAppEngine::m_nCurrWidth) / scale,
                        (1.0f - ndc.y) / 2.0f * static_cast<float>(Hollo3D::CAppEngine::m_nCurrHeight) / scale);
}

bool TapWidget(EngineView& view, Hollo3D::CWinUI& window, uint32_t uid) {
    const std::optional<lumo2d::Vec2> at = WidgetCentre(window, uid);
    if (!at) {
        return false;
    }
    view.tap(*at);
    return true;
}

}  // namespace support
