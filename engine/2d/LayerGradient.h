#pragma once
// A colour layer whose corners blend from a start to an end colour along a direction, stretched so
// that the gradient reaches the corners whatever the direction. The start colour is the node's own
// colour (setStartColor is setColor); the start and end opacities are the layer's, scaled by the
// node's displayed opacity. A zero direction leaves the node's colour flat on every corner.

#include "engine/2d/LayerColor.h"

namespace lumo2d {

class LayerGradient : public LayerColor {
public:
    // Black to black, opaque, from top to bottom.
    static LayerGradient* create();

    ~LayerGradient() override;
    std::string getDescription() const override;
    bool init() override;
    using LayerColor::initWithColor;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    void updateColor() override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return m_realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return m_endColor; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return m_alongVector; }
    uint8_t getStartOpacity() const { return m_startOpacity; }
    uint8_t getEndOpacity() const { return m_endOpacity; }

protected:
    LayerGradient() = default;

    Color3B m_endColor = Color3B::BLACK;
    uint8_t m_startOpacity = 255;
    uint8_t m_endOpacity = 255;
    Vec2 m_alongVector{0, -1};
    bool m_compressedInterpolation = true;
};

}  // namespace lumo2d
