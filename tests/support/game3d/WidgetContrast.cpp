/*
 * Turns a window's widgets into contrast findings. Each child is first filtered by visibility,
 * motion and kind, then its rectangle is converted to picture points, clipped to the picture and
 * handed to measureFrame(). Widgets that are passed over leave no finding at all, so an empty
 * result means nothing was measured, not that everything can be read.
 */
#include "tests/support/game3d/WidgetContrast.h"

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/CTransitKey2D.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/LayoutTags.h"
#include "tests/support/game3d/WidgetTap.h"

#include <algorithm>

namespace support {

namespace {

constexpr float kFadedOut = 0.01f;

// Whether the text widget's own picture holds any ink.
bool HasText(const Hollo3D::CWidgetText& text) {
    if (text.m_pTextDC == nullptr) {
        return false;
    }
    const TextureDescription& pixels = text.m_pTextDC->m_texDesc;
    if (pixels.m_pPixels == nullptr || pixels.m_nBitsPerPixel != 32) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(pixels.m_pPixels);
    const size_t count = static_cast<size_t>(pixels.m_nWidth) * static_cast<size_t>(pixels.m_nHeight);
    for (size_t i = 0; i < count; ++i) {
        // The fourth byte of each pixel is its alpha, and a single pixel that is not fully clear
        // counts as ink.
        if (bytes[i * 4 + 3] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

plat::Rect WidgetFrame(Hollo3D::CWinUI& window, const Hollo3D::CWidget& widget, WindowPlacement placement) {
    const float x0 = widget.m_fX;
    const float y0 = widget.m_fY;
    const float x1 = x0 + static_cast<float>(widget.m_nWidth);
    const float y1 = y0 + static_cast<float>(widget.m_nHeight);
    // Only the window's position is added here: a 30 x 40 widget at (10, 20) in a window at (100,
    // 50) gives (110, 70, 30 x 40).
    if (placement == WindowPlacement::OwnSize) {
        return plat::Rect(window.m_fX + x0, window.m_fY + y0, x1 - x0, y1 - y0);
    }
    const lumo2d::Vec2 a = WindowToView(window, x0, y0);
    const lumo2d::Vec2 b = WindowToView(window, x1, y1);
    // The two converted corners may come out in either order, so the smaller coordinates and
    // absolute differences keep the size from going negative.
    return plat::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool WidgetShown(const Hollo3D::CWidget& widget) {
    if ((widget.m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) == 0) {
        return false;
    }
    const Hollo3D::CBodyImage* image = const_cast<Hollo3D::CWidget&>(widget).GetBodyImage();
    // A widget without a body image has no alpha to check, so its visible flag alone decides.
    return image == nullptr || image->m_key.a > kFadedOut;
}

bool WidgetMoving(const Hollo3D::CWidget& widget) {
    const Hollo3D::CBodyImage* image = const_cast<Hollo3D::CWidget&>(widget).GetBodyImage();
    return image != nullptr && image->m_pTransit != nullptr && image->m_pTransit->IsRunning();
}

std::vector<ContrastFinding> measureContrast(Hollo3D::CWinUI& window, const plat::Image& picture,
                                             WindowPlacement placement) {
    std::vector<ContrastFinding> findings;
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    // The picture's bounds in points, the unit of the widget frames: 960 pixels at scale 2 are 480
    // points. A scale of zero or less is taken as 1.
    const plat::Rect whole(0, 0, picture.width() / scale, picture.height() / scale);
    for (Hollo3D::CWidget* widget : window.m_children) {
        if (!WidgetShown(*widget) || WidgetMoving(*widget)) {
            continue;
        }
        std::string what;
        bool enabled = true;
        if (const auto* text = dynamic_cast<const Hollo3D::CWidgetText*>(widget)) {
            // A text with no ink is left out here, as it would otherwise be reported as not drawn.
            if (!HasText(*text)) {
                continue;
            }
            what = std::string("text '") + Hollo3D::UIDText(widget->m_nUID).text + "'";
        } else if (widget->m_nType == Hollo3D::CWidget::kTagButton ||
                   widget->m_nType == Hollo3D::CWidgetCheckbox::kTagCheckbox) {
            if (widget->GetBodyImage() == nullptr) {
                continue;
            }
            what = std::string("button '") + Hollo3D::UIDText(widget->m_nUID).text + "'";
            enabled = widget->GetState() != Hollo3D::CWidget::STATE_DISABLED;
        } else {
            continue;
        }
        // A widget partly outside the picture is measured on the part inside, and one wholly
        // outside is skipped.
        const plat::Rect frame = intersection(whole, WidgetFrame(window, *widget, placement));
        if (frame.isEmpty()) {
            continue;
        }
        findings.push_back(measureFrame(what, frame, picture));
        // measureFrame() sees only pixels, so the widget's state is added afterwards. unreadable()
        // uses it to excuse low contrast on disabled buttons.
        findings.back().enabled = enabled;
    }
    return findings;
}

}  // namespace support
