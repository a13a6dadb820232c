/*
 * Wraps a label in a widget, keeping the text, area and alignment in the label itself and the font
 * name, size and kind in the widget. Each setter changes the label and then calls
 * updateSizeFromLabel, which offers the new measure as content size and marks the label dirty.
 * adaptRenderers later fits the label to the final content size and stores the resulting scale,
 * which the press handlers use as their base. initRenderer has to run before any setter, as they
 * use the label unchecked.
 */
#include "engine/ui/Text.h"

#include "engine/2d/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LabelFitting.h"

namespace lumo2d::ui {

namespace {

// Initialising this constant registers the class under "Text"; nothing else here reads it.
const ObjectFactory::TInfo textType = registerClass<Text>("Text");

constexpr int kTextRendererZ = -1;
constexpr int kTextRendererTag = -1;

}  // namespace

Text* Text::create() {
    auto* text = new Text();
    if (text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

bool Text::init(const std::string& text, const std::string& fontName, int fontSize) {
    // The base init has to succeed before the setters run, since they need a label to write to.
    if (!Widget::init()) {
        return false;
    }
    setString(text);
    setFontName(fontName);
    setFontSize(fontSize);
    return true;
}

std::string Text::getDescription() const {
    return "Label";
}

Node* Text::getVirtualRenderer() {
    return m_labelRenderer;
}

Size Text::getVirtualRendererSize() const {
    return m_labelRenderer->getContentSize();
}

void Text::initRenderer() {
    m_labelRenderer = Label::create();
    addProtectedChild(m_labelRenderer, kTextRendererZ, kTextRendererTag);
}

void Text::updateSizeFromLabel() {
    updateContentSizeWithTextureSize(m_labelRenderer->getContentSize());
    // Raised directly rather than left to onSizeChanged, because new text needs a new fit even
    // when the widget keeps its own size.
    m_labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text) {
    m_labelRenderer->setString(text);
    updateSizeFromLabel();
}

const std::string& Text::getString() const {
    return m_labelRenderer->getString();
}

void Text::setFontName(const std::string& name) {
    // The kind is decided by whether the name exists as a file, not by its ending, and m_type
    // records the result for setFontSize.
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = m_labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        // The label keeps a separate size for TrueType, so the widget's current size is carried
        // into the config.
        config.fontSize = static_cast<float>(m_fontSize);
        // A file the label cannot load puts it back on its default system font.
        m_labelRenderer->setTTFConfig(config);
        m_type = Type::TTF;
    } else {
        m_labelRenderer->setSystemFontName(name);
        m_type = Type::SYSTEM;
    }
    m_fontName = name;
    updateSizeFromLabel();
}

void Text::setFontSize(int size) {
    // Only the size of the kind in use is written, so the font name should be set before the size.
    if (m_type == Type::SYSTEM) {
        m_labelRenderer->setSystemFontSize(static_cast<float>(size));
    } else {
        TTFConfig config = m_labelRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(size);
        m_labelRenderer->setTTFConfig(config);
    }
    m_fontSize = size;
    updateSizeFromLabel();
}

void Text::setTextAreaSize(const Size& size) {
    m_labelRenderer->setDimensions(labelSide(size.width), labelSide(size.height));
    updateSizeFromLabel();
}

Size Text::getTextAreaSize() const {
    return m_labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    // The label takes both alignments at once, so the other one is read back and passed unchanged.
    m_labelRenderer->setAlignment(alignment, m_labelRenderer->getVerticalAlignment());
    updateSizeFromLabel();
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return m_labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    m_labelRenderer->setAlignment(m_labelRenderer->getHorizontalAlignment(), alignment);
    updateSizeFromLabel();
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return m_labelRenderer->getVerticalAlignment();
}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    m_labelRendererAdaptDirty = true;
}

void Text::adaptRenderers() {
    if (m_labelRendererAdaptDirty) {
        labelScaleChangedWithSize();
        m_labelRendererAdaptDirty = false;
    }
}

// Either shows the label at its natural scale or stretches it to the content size, each axis on
// its own. The area is set first and the label measured afterwards, so the scale makes up for what
// truncation took: a width of 200.5 gives an area of 200, and a label measuring 200 is scaled by
// 1.0025.
void Text::labelScaleChangedWithSize() {
    const Size& size = getContentSize();
    if (m_ignoreSize) {
        m_labelRenderer->setScale(1.0f);
        m_normalScaleValueX = 1.0f;
        m_normalScaleValueY = 1.0f;
    } else {
        m_labelRenderer->setDimensions(labelSide(size.width), labelSide(size.height));
        const Size& textSize = m_labelRenderer->getContentSize();
        // A label with no extent, such as one without text, would cause a division by zero; the
        // stored scales are left as they were.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            m_labelRenderer->setScale(1.0f);
            return;
        }
        m_normalScaleValueX = size.width / textSize.width;
        m_normalScaleValueY = size.height / textSize.height;
        m_labelRenderer->setScaleX(m_normalScaleValueX);
        m_labelRenderer->setScaleY(m_normalScaleValueY);
    }
    m_labelRenderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

void Text::onPressStateChangedToNormal() {
    if (m_touchScaleChangeEnabled) {
        m_labelRenderer->setScaleX(m_normalScaleValueX);
        m_labelRenderer->setScaleY(m_normalScaleValueY);
    }
}

void Text::onPressStateChangedToPressed() {
    if (m_touchScaleChangeEnabled) {
        // The offset is added to the fitted scale, not multiplied: 1 becomes 1.5 and 2 becomes
        // 2.5. The fitted values stay stored, so returning to normal restores them exactly.
        m_labelRenderer->setScaleX(m_normalScaleValueX + m_onSelectedScaleOffset);
        m_labelRenderer->setScaleY(m_normalScaleValueY + m_onSelectedScaleOffset);
    }
}

void Text::updateFlippedX() {
    m_labelRenderer->setScaleX(m_flippedX ? -1.0f : 1.0f);
}

void Text::updateFlippedY() {
    m_labelRenderer->setScaleY(m_flippedY ? -1.0f : 1.0f);
}

Widget* Text::createCloneInstance() {
    return create();
}

void Text::copySpecialProperties(Widget* model) {
    auto* text = dynamic_cast<Text*>(model);
    if (text == nullptr) {
        return;
    }
    // Name before size: on a target that was using a TrueType file, the reverse order would write
    // the size to that config and leave the system font size untouched. The kind needs no copying,
    // as setFontName works it out again.
    setFontName(text->m_fontName);
    setFontSize(text->m_fontSize);
    setString(text->m_labelRenderer->getString());
    m_touchScaleChangeEnabled = text->m_touchScaleChangeEnabled;
    setTextHorizontalAlignment(text->m_labelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(text->m_labelRenderer->getVerticalAlignment());
    setTextAreaSize(text->m_labelRenderer->getDimensions());
}

}  // namespace lumo2d::ui
