#pragma once
// A layer that draws one rectangle over its content size, each corner in its own colour (all four
// the node's displayed colour and opacity here), blended with {GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA} once made. The corners are transformed on the processor and drawn from
// client-side arrays as one triangle strip.

#include "engine/2d/Layer.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/CustomCommand.h"

namespace lumo2d {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Window-sized and transparent black.
    static LayerColor* create();

    ~LayerColor() override;
    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);
    // Every corner takes the displayed colour and opacity.
    void updateColor() override;

    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }

    // Corners in node space: (0, 0), (w, 0), (0, h), (w, h), and their colours.
    const Vec2* getSquareVertices() const { return m_squareVertices; }
    const Color4F* getSquareColors() const { return m_squareColors; }

protected:
    LayerColor() = default;

    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 m_squareVertices[4];
    Color4F m_squareColors[4];
    CustomCommand m_customCommand;
    Vec3 m_noMVPVertices[4];  // corners after the model-view matrix
};

}  // namespace lumo2d
