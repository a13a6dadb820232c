/*
 * Draws a run of textured quads from an atlas it owns. initWithTexture builds the atlas and
 * derives blending, opacity mode and tile counts from its texture; draw then queues a single
 * command for the quads. Where opacity modifies the colour, the node keeps the requested colour
 * beside the scaled one it shows, and setOpacity works the second out afresh from the first.
 */
#include "engine/2d/AtlasNode.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace lumo2d {

AtlasNode::~AtlasNode() {
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->release();
    }
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    m_itemWidth = tileWidth;
    m_itemHeight = tileHeight;
    m_colorUnmodified = Color3B::WHITE;
    m_isOpacityModifyRGB = true;
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // Lets the node be initialised again: the atlas of an earlier call is released before its
    // pointer is overwritten.
    if (m_textureAtlas != nullptr) {
        m_textureAtlas->release();
    }
    m_textureAtlas = new TextureAtlas();
    m_textureAtlas->initWithTexture(texture, itemsToRender);
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    m_quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    if (texture == nullptr) {
        return;
    }
    const Size size = m_ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Counts whole tiles only: a texture 100 high with tiles of 16 gives 6. A tile size of 0 gives
    // 0 instead of a division by zero.
    m_itemsPerColumn = m_itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(m_itemHeight)) : 0;
    m_itemsPerRow = m_itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(m_itemWidth)) : 0;
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    // Switches in one direction only; the premultiplied setting is the starting value that
    // initWithTexture assigns before calling this.
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

void AtlasNode::updateOpacityModifyRGB() {
    Texture2D* texture = getTexture();
    m_isOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    Texture2D* texture = getTexture();
    m_quadCommand.init(m_globalZOrder, texture != nullptr ? texture->getName() : 0, getGLProgramState(), m_blendFunc,
                       m_textureAtlas->getQuads(), m_quadsToDraw, transform);
    // The renderer gets a pointer to a member, so each draw refills the same command.
    renderer->addCommand(&m_quadCommand);
}

const Color3B& AtlasNode::getColor() const {
    return m_isOpacityModifyRGB ? m_colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    m_colorUnmodified = color;
    Color3B shown = color;
    if (m_isOpacityModifyRGB) {
        const unsigned opacity = m_displayedOpacity;
        // Scales by the displayed opacity and rounds down: red 200 at opacity 128 becomes 25600 /
        // 255 = 100.
        shown.r = static_cast<uint8_t>(color.r * opacity / 255);
        shown.g = static_cast<uint8_t>(color.g * opacity / 255);
        shown.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    // Must come before setColor, which reads the displayed opacity. Starting again from the
    // unmodified colour keeps repeated fades from darkening it step by step.
    Node::setOpacity(opacity);
    if (m_isOpacityModifyRGB) {
        setColor(m_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // Read before the flag changes, because getColor picks its source by that flag.
    const Color3B color = getColor();
    m_isOpacityModifyRGB = value;
    setColor(color);
}

Texture2D* AtlasNode::getTexture() const {
    return m_textureAtlas != nullptr ? m_textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (m_textureAtlas == nullptr) {
        return;
    }
    m_textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

}  // namespace lumo2d
