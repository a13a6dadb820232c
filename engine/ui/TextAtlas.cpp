/*
 * Draws a string from an image of character cells by handing the char map, the cell size and a
 * start code to a Label held as a protected child. setProperty is the way in: it stores its
 * arguments, feeds the label and lets the widget take up the label's new size. That call and a
 * size change both mark the fitting as due, and adaptRenderers, run by Widget::visit, then does it
 * once before drawing.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/2d/Label.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LabelFitting.h"

#include <cstdint>

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo textAtlasType = registerClass<TextAtlas>("TextAtlas");

constexpr int kTextAtlasRendererZ = -1;
constexpr int kTextAtlasRendererTag = -1;

}  // namespace

TextAtlas* TextAtlas::create() {
    auto* text = new TextAtlas();
    if (text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

std::string TextAtlas::getDescription() const {
    return "TextAtlas";
}

Node* TextAtlas::getVirtualRenderer() {
    return m_labelAtlasRenderer;
}

Size TextAtlas::getVirtualRendererSize() const {
    // The renderer must exist by now: Widget::init runs initRenderer before it asks for a size.
    return m_labelAtlasRenderer->getContentSize();
}

void TextAtlas::initRenderer() {
    m_labelAtlasRenderer = Label::create();
    m_labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(m_labelAtlasRenderer, kTextAtlasRendererZ, kTextAtlasRendererTag);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    m_stringValue = stringValue;
    m_charMapFileName = charMapFile;
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_startCharMap = startCharMap;
    // The first byte as a signed char: a UTF-8 lead byte gives a negative code.
    const int32_t startCode =
        startCharMap.empty() ? 0 : static_cast<int32_t>(static_cast<signed char>(startCharMap[0]));
    // A start string of "0" gives code 48, an empty one 0. The map goes in before the text, so the
    // size measured below comes from the new cells.
    m_labelAtlasRenderer->setCharMap(m_charMapFileName, m_itemWidth, m_itemHeight, startCode);
    m_labelAtlasRenderer->setString(stringValue);
    updateContentSizeWithTextureSize(m_labelAtlasRenderer->getContentSize());
    m_labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    m_labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers() {
    if (m_labelAtlasRendererAdaptDirty) {
        labelAtlasScaleChangedWithSize();
        m_labelAtlasRendererAdaptDirty = false;
    }
}

void TextAtlas::labelAtlasScaleChangedWithSize() {
    fitLabelToWidget(m_labelAtlasRenderer, getContentSize(), m_ignoreSize);
}

Widget* TextAtlas::createCloneInstance() {
    return create();
}

void TextAtlas::copySpecialProperties(Widget* model) {
    // A model of another class copies nothing. Passing the stored arguments through setProperty
    // gives the clone's own label the same map and text.
    if (auto* atlas = dynamic_cast<TextAtlas*>(model)) {
        setProperty(atlas->m_stringValue, atlas->m_charMapFileName, atlas->m_itemWidth, atlas->m_itemHeight,
                    atlas->m_startCharMap);
    }
}

}  // namespace lumo2d::ui
