/*
 * Turns a byte string into a row of equally sized textured quads, one per byte. initWithString
 * prepares the texture and buffer and then goes through setString, the single route by which the
 * text changes: it makes room, has updateAtlasValues write the quads, and sets the size and the
 * number of quads to draw. updateColor repaints existing quads without recomputing their geometry.
 * setString uses the texture atlas at once, so initialisation has to come first.
 */
#include "engine/2d/LabelAtlas.h"

#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>

namespace lumo2d {

LabelAtlas* LabelAtlas::create() {
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    // The byte count serves as the initial capacity, so the setString below normally needs no
    // resize.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) {
        return false;
    }
    // Must precede setString, whose quads are computed relative to this first character.
    m_mapStartChar = startCharMap;
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& label) {
    const auto length = static_cast<int64_t>(label.size());
    // Room is made first because updateAtlasValues writes a quad at each index below the length.
    if (length > m_textureAtlas->getCapacity()) {
        m_textureAtlas->resizeCapacity(length);
    }
    m_string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * m_itemWidth), static_cast<float>(m_itemHeight)));
    // This count is what hides the tail of a longer previous text; the atlas's own total is not
    // lowered.
    m_quadsToDraw = length;
}

std::string LabelAtlas::getDescription() const {
    return "<LabelAtlas | Tag = " + std::to_string(getTag()) + ", Label = '" + m_string + "'>";
}

void LabelAtlas::updateColor() {
    if (m_textureAtlas == nullptr) {
        return;
    }
    const Color4B color(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    V3F_C4B_T2F_Quad* quads = m_textureAtlas->getQuads();
    // Bounded by the capacity as well as the text, so the loop stays inside the quad buffer.
    const auto count = std::min(static_cast<int64_t>(m_string.size()), m_textureAtlas->getCapacity());
    for (int64_t i = 0; i < count; ++i) {
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = color;
        quad.bl.colors = color;
        quad.tr.colors = color;
        quad.br.colors = color;
        m_textureAtlas->updateQuad(&quad, i);
    }
}

void LabelAtlas::updateAtlasValues() {
    Texture2D* texture = getTexture();
    // Without a texture or a full column there is nothing to cut, and the divisions by the row
    // length below would fail.
    if (texture == nullptr || m_itemsPerRow <= 0) {
        return;
    }
    const auto length = static_cast<int64_t>(m_string.size());
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = m_ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(m_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(m_itemHeight) * scale;
    const Color4B color(m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity);
    for (int64_t i = 0; i < length; ++i) {
        // The unsigned char cast keeps bytes above 127 positive, and the unsigned modulo wraps
        // codes before the first character. With first character 32, byte 65 gives cell 33 and
        // byte 10 gives 234.
        const unsigned cell =
            static_cast<unsigned>(static_cast<unsigned char>(m_string[static_cast<size_t>(i)]) - m_mapStartChar) % 256u;
        const float row = static_cast<float>(cell / static_cast<unsigned>(m_itemsPerRow));
        const float col = static_cast<float>(cell % static_cast<unsigned>(m_itemsPerRow));
        // With 16 cells per row, cell 33 is row 2, column 1. For 8-point items at scale 2 in a
        // 256-pixel texture, left is 16 / 256 = 0.0625 and top is 32 / 256 = 0.125.
        const float left = col * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x = static_cast<float>(i) * static_cast<float>(m_itemWidth);
        V3F_C4B_T2F_Quad quad;
        quad.tl = {Vec3(x, static_cast<float>(m_itemHeight), 0), color, {left, top}};
        quad.bl = {Vec3(x, 0, 0), color, {left, bottom}};
        quad.tr = {Vec3(x + static_cast<float>(m_itemWidth), static_cast<float>(m_itemHeight), 0), color, {right, top}};
        quad.br = {Vec3(x + static_cast<float>(m_itemWidth), 0, 0), color, {right, bottom}};
        m_textureAtlas->updateQuad(&quad, i);
    }
    if (length >= 1) {
        m_textureAtlas->setDirty(true);
        // The total only grows here; a shorter text leaves it alone and relies on m_quadsToDraw.
        if (length > m_textureAtlas->getTotalQuads()) {
            m_textureAtlas->increaseTotalQuadsWith(length - m_textureAtlas->getTotalQuads());
        }
    }
}

}  // namespace lumo2d
