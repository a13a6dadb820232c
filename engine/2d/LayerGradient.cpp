/*
 * Turns a start colour, an end colour and a direction into four corner colours, which the base
 * class then draws. The setters and the initialisers all end in updateColor, which recomputes the
 * corners from the node's displayed colour and opacity.
 */
#include "engine/2d/LayerGradient.h"

#include "engine/base/StringUtils.h"

#include <cmath>

namespace lumo2d {

LayerGradient* LayerGradient::create() {
    auto* layer = new LayerGradient();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const {
    return formatString("<LayerGradient | Tag = %d>", m_tag);
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // These fields must be set before the base initialiser, which calls the virtual updateColor
    // and so reads them.
    m_endColor = Color3B(end.r, end.g, end.b);
    m_endOpacity = end.a;
    m_startOpacity = start.a;
    m_alongVector = vector;
    m_compressedInterpolation = true;
    // The node's own opacity starts at 255 because the start alpha is held in m_startOpacity;
    // passing it here too would apply it twice.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color) {
    m_endColor = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    m_alongVector = vector;
    updateColor();
}

void LayerGradient::updateColor() {
    // The flat fill made here is what remains when the direction has zero length, and it avoids
    // dividing by zero below.
    LayerColor::updateColor();
    const float h = std::sqrt(m_alongVector.x * m_alongVector.x + m_alongVector.y * m_alongVector.y);
    if (h == 0) {
        return;
    }
    const float c = std::sqrt(2.0f);
    Vec2 u(m_alongVector.x / h, m_alongVector.y / h);
    if (m_compressedInterpolation) {
        // After stretching, |u.x| + |u.y| equals c, so the shares below run from exactly 0 to 1.
        // For (0, -1) the stretch is 1.414 and u becomes (0, -1.414).
        const float stretch = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * stretch, u.y * stretch);
    }
    const float opacity = m_displayedOpacity / 255.0f;
    const Color4F start(m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                        m_startOpacity * opacity / 255.0f);
    const Color4F end(m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                      m_endOpacity * opacity / 255.0f);
    // How much of the start colour each corner takes: bottom-left, bottom-right, top-left, top-right.
    const float f[4] = {(c + u.x + u.y) / (2 * c), (c - u.x + u.y) / (2 * c), (c + u.x - u.y) / (2 * c),
                        (c - u.x - u.y) / (2 * c)};
    for (int i = 0; i < 4; ++i) {
        m_squareColors[i] = Color4F(end.r + (start.r - end.r) * f[i], end.g + (start.g - end.g) * f[i],
                                    end.b + (start.b - end.b) * f[i], end.a + (start.a - end.a) * f[i]);
    }
}

}  // namespace lumo2d
