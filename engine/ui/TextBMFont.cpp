/*
 * Shows text through a Label with a bitmap font, and keeps the text and the font name itself so
 * that they can come in either order. Until setFntFile has had a non-empty name, setString just
 * stores; after that it passes the text to the label, takes up the label's new size and marks the
 * fitting as due. Widget::visit then has adaptRenderers fit the label before drawing.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/2d/Label.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LabelFitting.h"

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo textBMFontType = registerClass<TextBMFont>("TextBMFont");

constexpr int kTextBMFontRendererZ = -1;
constexpr int kTextBMFontRendererTag = -1;

}  // namespace

TextBMFont* TextBMFont::create() {
    auto* text = new TextBMFont();
    if (text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

std::string TextBMFont::getDescription() const {
    return "TextBMFont";
}

Node* TextBMFont::getVirtualRenderer() {
    return m_labelBMFontRenderer;
}

Size TextBMFont::getVirtualRendererSize() const {
    return m_labelBMFontRenderer->getContentSize();
}

void TextBMFont::initRenderer() {
    m_labelBMFontRenderer = Label::create();
    addProtectedChild(m_labelBMFontRenderer, kTextBMFontRendererZ, kTextBMFontRendererTag);
}

void TextBMFont::setFntFile(const std::string& fileName) {
    if (fileName.empty()) {
        return;
    }
    m_fntFileName = fileName;
    // A file the label cannot read leaves it on its default font, which then shows the text.
    m_labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO);
    // Set before the setString below, which would otherwise return early and leave the held text
    // undrawn.
    m_fntFileHasInit = true;
    setString(m_stringValue);
}

void TextBMFont::setString(const std::string& text) {
    m_stringValue = text;
    if (!m_fntFileHasInit) {
        return;
    }
    m_labelBMFontRenderer->setString(text);
    updateContentSizeWithTextureSize(m_labelBMFontRenderer->getContentSize());
    m_labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    m_labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers() {
    if (m_labelBMFontRendererAdaptDirty) {
        labelBMFontScaleChangedWithSize();
        m_labelBMFontRendererAdaptDirty = false;
    }
}

void TextBMFont::labelBMFontScaleChangedWithSize() {
    fitLabelToWidget(m_labelBMFontRenderer, getContentSize(), m_ignoreSize);
}

Widget* TextBMFont::createCloneInstance() {
    return create();
}

void TextBMFont::copySpecialProperties(Widget* model) {
    if (auto* font = dynamic_cast<TextBMFont*>(model)) {
        // A model without a font has an empty name, which setFntFile ignores; the clone then just
        // holds the text, as the model does.
        setFntFile(font->m_fntFileName);
        setString(font->m_stringValue);
    }
}

}  // namespace lumo2d::ui
