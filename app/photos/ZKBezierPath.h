#pragma once
// One stroke of the drawing view: a path that carries the colour it is drawn with (opacity
// included). Stroking or filling it first makes that colour current; a path without a colour
// draws in black.

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"

#include <optional>

class ZKBezierPath : public plat::BezierPath {
public:
    const std::optional<plat::Color>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<plat::Color> color) { m_strokeColor = std::move(color); }

    void stroke(plat::GraphicsContext& context) const;
    void strokeWithBlendMode(plat::GraphicsContext& context, plat::BlendMode mode, double alpha) const;
    void fill(plat::GraphicsContext& context) const;
    void fillWithBlendMode(plat::GraphicsContext& context, plat::BlendMode mode, double alpha) const;

private:
    plat::Color color() const { return m_strokeColor.value_or(plat::Color::blackColor()); }

    std::optional<plat::Color> m_strokeColor;
};
