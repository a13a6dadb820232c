/*
 * Wraps a UILMTextField as a widget: setters change the renderer and then refresh the widget's
 * size, while keyboard steps come back as flags on the renderer. A touch attaches or detaches the
 * keyboard; update, scheduled on entering, polls the flags once a frame, sends an event for each
 * and clears it. Text that is set goes through setText, which applies the limit and the mask;
 * typed text reaches the renderer directly, so update does the size refresh for it.
 */
#include "engine/ui/TextField.h"

#include "engine/2d/FontDefinition.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LabelFitting.h"
#include "engine/ui/UILMTextField.h"
#include "engine/ui/Utf8Characters.h"

#include <cmath>

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo textFieldType = registerClass<TextField>("TextField");

constexpr int kTextFieldRendererZ = -1;
constexpr int kTextFieldRendererTag = -1;
constexpr const char* kTextFieldPlaceHolder = "input words here";
constexpr const char* kTextFieldRendererFont = "Thonburi";
constexpr float kTextFieldRendererFontSize = 20.0f;

}  // namespace

TextField* TextField::create() {
    auto* field = new TextField();
    if (field->init()) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

std::string TextField::getDescription() const {
    return "TextField";
}

// Touches are switched on here because onTouchBegan is what opens the keyboard.
bool TextField::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void TextField::initRenderer() {
    m_textFieldRenderer =
        UILMTextField::create(kTextFieldPlaceHolder, kTextFieldRendererFont, kTextFieldRendererFontSize);
    addProtectedChild(m_textFieldRenderer, kTextFieldRendererZ, kTextFieldRendererTag);
}

void TextField::onEnter() {
    Widget::onEnter();
    // Needed at each entry, since Widget::onExit unschedules the update; without it the renderer's
    // flags would stay unread and no event would be sent.
    scheduleUpdate();
}

Node* TextField::getVirtualRenderer() {
    return m_textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const {
    return m_textFieldRenderer->getContentSize();
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    // The base handles the touch before m_hit is read. Its result is returned unchanged, whichever
    // way the keyboard goes.
    const bool pass = Widget::onTouchBegan(touch, event);
    if (m_hit) {
        m_textFieldRenderer->attachWithIME();
    } else {
        onTouchOutside();
    }
    return pass;
}

void TextField::onTouchOutside() {
    m_textFieldRenderer->detachWithIME();
}

void TextField::setTouchSize(const Size& size) {
    m_touchWidth = size.width;
    m_touchHeight = size.height;
}

void TextField::rendererChanged() {
    // Set even though the content size may stay the same: with a size of its own the widget keeps
    // it, yet the renderer still has to be laid out again.
    m_textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(m_textFieldRenderer->getContentSize());
}

void TextField::setPlaceHolder(const std::string& text) {
    m_textFieldRenderer->setPlaceHolder(text);
    rendererChanged();
}

void TextField::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        // Starts from the renderer's present configuration, so settings other than the file and
        // the size are carried over.
        TTFConfig config = m_textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = m_fontSize;
        m_textFieldRenderer->setTTFConfig(config);
        // setFontSize reads this to choose between the font file's configuration and the system
        // font's size.
        m_fontType = 1;
    } else {
        m_textFieldRenderer->setSystemFontName(name);
        m_fontType = 0;
    }
    m_fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size) {
    if (m_fontType == 1) {
        TTFConfig config = m_textFieldRenderer->getTTFConfig();
        config.fontSize = size;
        m_textFieldRenderer->setTTFConfig(config);
    } else {
        m_textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    }
    // Stored for both kinds of font, because a later setFontName with a font file takes its size
    // from here.
    m_fontSize = size;
    rendererChanged();
}

void TextField::setText(const std::string& text) {
    // A copy, as setMaxLength and setPasswordStyleText pass in the renderer's own string, which
    // the password branch empties before inserting.
    std::string input = text;
    UILMTextField* renderer = m_textFieldRenderer;
    // The test adds the old and the new text, but the cut keeps up to the full limit of the new
    // one, so just a text longer than the limit loses characters. With a limit of 5, "abc" shown
    // and "defg" set, 3 + 4 exceeds 5, yet "defg" stays whole.
    if (renderer->isMaxLengthEnabled() &&
        utf8CharacterCount(renderer->getString()) + utf8CharacterCount(input) > renderer->getMaxLength()) {
        input = utf8FirstCharacters(input, renderer->getMaxLength());
    }
    if (renderer->isPasswordEnabled()) {
        renderer->setPasswordText(input);
        // Emptied first, so that insertText counts from 0 and the old text takes up none of the
        // limit. The insertion then puts up the mask.
        renderer->setString("");
        renderer->insertText(input.data(), input.size());
    } else {
        renderer->setString(input);
    }
    rendererChanged();
}

void TextField::setMaxLengthEnabled(bool enable) {
    m_textFieldRenderer->setMaxLengthEnabled(enable);
}

void TextField::setMaxLength(int length) {
    m_textFieldRenderer->setMaxLength(length);
    // Setting the text again is what applies the new limit to it.
    setText(m_textFieldRenderer->getString());
}

void TextField::setPasswordEnabled(bool enable) {
    m_textFieldRenderer->setPasswordEnabled(enable);
}

void TextField::setPasswordStyleText(const char* styleText) {
    // Null counts as an empty style, which the renderer refuses, keeping the mask it had. The text
    // is then set again so that a new mask shows at once.
    const std::string style = styleText != nullptr ? styleText : "";
    m_textFieldRenderer->setPasswordStyleText(style);
    m_passwordStyleText = style;
    setText(m_textFieldRenderer->getString());
}

void TextField::addEventListener(Ref* target, TextFieldSelector selector) {
    m_textFieldEventListener = target;
    m_textFieldEventSelector = selector;
}

void TextField::update(float) {
    // A listener may remove the field from its parent: it lives until the frame's events are sent.
    retain();
    UILMTextField* renderer = m_textFieldRenderer;
    if (renderer->getAttachWithIME()) {
        attachWithIMEEvent();
        // Each flag is cleared after its event, so a step of the same kind raised by the listener
        // itself is not reported again in the next frame.
        renderer->setAttachWithIME(false);
    }
    if (renderer->getDetachWithIME()) {
        detachWithIMEEvent();
        renderer->setDetachWithIME(false);
    }
    if (renderer->getInsertText()) {
        insertTextEvent();
        renderer->setInsertText(false);
        // After the event, so that the size also takes in what the listener did to the text.
        rendererChanged();
    }
    if (renderer->getDeleteBackward()) {
        deleteBackwardEvent();
        renderer->setDeleteBackward(false);
        rendererChanged();
    }
    // Comes last: this may drop the final reference, and no member may be touched after it.
    release();
}

void TextField::sendEvent(EventType type) {
    if (m_textFieldEventListener != nullptr && m_textFieldEventSelector != nullptr) {
        (m_textFieldEventListener->*m_textFieldEventSelector)(this, type);
    }
    if (m_eventCallback) {
        m_eventCallback(this, type);
    }
}

void TextField::attachWithIMEEvent() {
    sendEvent(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIMEEvent() {
    sendEvent(EventType::DETACH_WITH_IME);
}

void TextField::insertTextEvent() {
    sendEvent(EventType::INSERT_TEXT);
}

void TextField::deleteBackwardEvent() {
    sendEvent(EventType::DELETE_BACKWARD);
}

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    m_textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers() {
    if (m_textFieldRendererAdaptDirty) {
        textfieldRendererScaleChangedWithSize();
        m_textFieldRendererAdaptDirty = false;
    }
}

void TextField::textfieldRendererScaleChangedWithSize() {
    const Size size = m_contentSize;
    // A widget that follows its renderer's size leaves the dimensions alone; otherwise they are
    // set from the widget's size. Either way the renderer is centred, at (100, 20) in a 200 by 40
    // field.
    if (!m_ignoreSize) {
        m_textFieldRenderer->setDimensions(labelSide(size.width), labelSide(size.height));
    }
    m_textFieldRenderer->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Widget* TextField::createCloneInstance() {
    return TextField::create();
}

void TextField::copySpecialProperties(Widget* model) {
    auto* field = dynamic_cast<TextField*>(model);
    if (field == nullptr) {
        return;
    }
    UILMTextField* source = field->m_textFieldRenderer;
    setText(source->getString());
    setPlaceHolder(source->getPlaceHolder());
    // The size goes before the name, because setFontName builds a font file's configuration from
    // m_fontSize.
    setFontSize(field->m_fontSize);
    setFontName(field->m_fontName);
    m_textFieldRenderer->setMaxLengthEnabled(source->isMaxLengthEnabled());
    m_textFieldRenderer->setMaxLength(source->getMaxLength());
    // The first setText ran before the limit was copied, so the text is set again to be cut by it.
    setText(m_textFieldRenderer->getString());
    // Before the style, whose setter sets the text again and so draws the mask in the mode just
    // copied.
    m_textFieldRenderer->setPasswordEnabled(source->isPasswordEnabled());
    setPasswordStyleText(field->m_passwordStyleText.c_str());
    // The flags come after the last setText, which may raise the insertion flag by itself; the
    // clone ends with just the steps pending on the model.
    m_textFieldRenderer->setAttachWithIME(source->getAttachWithIME());
    m_textFieldRenderer->setDetachWithIME(source->getDetachWithIME());
    m_textFieldRenderer->setInsertText(source->getInsertText());
    m_textFieldRenderer->setDeleteBackward(source->getDeleteBackward());
    m_eventCallback = field->m_eventCallback;
    // The clone reports to the model's target, which is not retained, so it must outlive both
    // fields.
    m_textFieldEventListener = field->m_textFieldEventListener;
    m_textFieldEventSelector = field->m_textFieldEventSelector;
}

}  // namespace lumo2d::ui
