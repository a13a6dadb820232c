#pragma once
// A node that draws equal-size items cut from one texture in a grid, from a texture atlas whose
// quads a derived class fills; one quad command per frame. With a premultiplied texture the colour
// is multiplied by the opacity, while getColor keeps answering the colour as set.

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/renderer/QuadCommand.h"

#include <cstdint>

namespace lumo2d {

class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    AtlasNode() = default;
    ~AtlasNode() override;

    // Items per row and column are computed here only; an item side of 0 or less gives no items
    // that way.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    virtual void updateAtlasValues() {}

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return m_isOpacityModifyRGB; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor) {
        m_ignoreContentScaleFactor = ignoreContentScaleFactor;
    }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    int getItemsPerRow() const { return m_itemsPerRow; }
    int getItemsPerColumn() const { return m_itemsPerColumn; }
    int64_t getQuadsToDraw() const { return m_quadsToDraw; }
    void setQuadsToDraw(int64_t quadsToDraw) { m_quadsToDraw = quadsToDraw; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    int m_itemsPerRow = 0;
    int m_itemsPerColumn = 0;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    Color3B m_colorUnmodified = Color3B::BLACK;
    TextureAtlas* m_textureAtlas = nullptr;  // owned
    bool m_isOpacityModifyRGB = false;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int64_t m_quadsToDraw = 0;
    bool m_ignoreContentScaleFactor = false;
    QuadCommand m_quadCommand;
};

}  // namespace lumo2d
