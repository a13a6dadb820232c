/*
 * Keeps three image renderers and a title label in step with a push button's size, flips and press
 * state. A loader records the name and kind of its image, fills the renderer, measures it and sets
 * that image's dirty flag; adaptRenderers later fits the flagged images to the content size and
 * records scales for the normal and pressed ones. The press handlers work from those recorded
 * scales. Switching nine-slice replaces the renderers and loads the stored names again.
 * m_scale9Enabled has to match the renderers' real type, because the casts go by that flag alone.
 */
#include "engine/ui/Button.h"

#include "engine/2d/FontDefinition.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/RendererImage.h"
#include "engine/ui/Scale9Sprite.h"

#include <cmath>
#include <limits>

namespace lumo2d::ui {

namespace {

// The registration is a side effect of initialising this constant, so it happens during static
// initialisation.
const ObjectFactory::TInfo buttonType = registerClass<Button>("Button");

constexpr int kButtonImageZ = -2;
constexpr int kButtonTitleZ = -1;
constexpr int kButtonRendererTag = -1;
constexpr float kButtonPressedScaleOffset = 0.1f;
const Color3B kButtonPressedGrey(166, 166, 166);

// A size from a file may be anything: beyond the int range it stops at the range's ends, and
// NaN counts as 0.
int buttonWholePoints(float size) {
    // This test has to come first: fmin and fmax return their other argument when one is NaN, so a
    // NaN would come out of the clamp as kHigh.
    if (std::isnan(size)) {
        return 0;
    }
    // The lower end, -2^31, is exact as a float. The largest int is not: it would round up to
    // 2^31, and casting that back to int is undefined, hence the smaller constant. A size of 12.9
    // gives 12, and 1e20 gives 2147483520.
    constexpr float kLow = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    return static_cast<int>(std::fmax(kLow, std::fmin(kHigh, size)));
}

// The cast is unchecked, so call it only while m_scale9Enabled is true and the renderers were made
// for that mode.
extension::Scale9Sprite* buttonNineSlice(Node* renderer) {
    return static_cast<extension::Scale9Sprite*>(renderer);
}

}  // namespace

Button::Button() {
    setTouchEnabled(true);
}

Button* Button::create() {
    auto* button = new Button();
    if (button->init()) {
        // The pool owns the returned button; a caller that wants to keep it must retain it or add
        // it to a parent.
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

std::string Button::getDescription() const {
    return "Button";
}

bool Button::init() {
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    // The loaders write straight into the renderers, so these must exist by now.
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::initRenderer() {
    // Plain sprites match the initial false of m_scale9Enabled; setScale9Enabled swaps them for
    // the other kind.
    m_buttonNormalRenderer = Sprite::create();
    m_buttonClickedRenderer = Sprite::create();
    m_buttonDisableRenderer = Sprite::create();
    m_titleRenderer = Label::create();
    m_titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(m_buttonNormalRenderer, kButtonImageZ, kButtonRendererTag);
    addProtectedChild(m_buttonClickedRenderer, kButtonImageZ, kButtonRendererTag);
    addProtectedChild(m_buttonDisableRenderer, kButtonImageZ, kButtonRendererTag);
    addProtectedChild(m_titleRenderer, kButtonTitleZ, kButtonRendererTag);
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadImage(Node* renderer, const std::string& name, TextureResType texType, const Rect& capInsets) {
    loadRendererImage(renderer, m_scale9Enabled, name, texType);
    if (m_scale9Enabled) {
        buttonNineSlice(renderer)->setCapInsets(capInsets);
    }
}

void Button::imageLoaded(bool& adaptDirty) {
    updateFlippedX();
    updateFlippedY();
    adaptDirty = true;
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (normal.empty()) {
        return;
    }
    m_normalFileName = normal;
    m_normalTexType = texType;
    loadImage(m_buttonNormalRenderer, normal, texType, m_capInsetsNormal);
    // Measured before any size pass, because that pass gives a nine-slice renderer the widget's
    // size and the image's own size could no longer be read from it.
    m_normalTextureSize = m_buttonNormalRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    // Of the three images, this one alone offers its size to the widget; the pressed and disabled
    // ones are just fitted to whatever size results.
    updateContentSizeWithTextureSize(m_normalTextureSize);
    m_normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty()) {
        return;
    }
    m_clickedFileName = selected;
    m_pressedTexType = texType;
    loadImage(m_buttonClickedRenderer, selected, texType, m_capInsetsPressed);
    m_pressedTextureSize = m_buttonClickedRenderer->getContentSize();
    imageLoaded(m_pressedTextureAdaptDirty);
    // Chooses between the two pressed looks. A non-empty name is enough to set it, and nothing
    // here clears it again.
    m_pressedTextureLoaded = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) {
        return;
    }
    m_disabledFileName = disabled;
    m_disabledTexType = texType;
    loadImage(m_buttonDisableRenderer, disabled, texType, m_capInsetsDisabled);
    m_disabledTextureSize = m_buttonDisableRenderer->getContentSize();
    imageLoaded(m_disabledTextureAdaptDirty);
}

void Button::setScale9Enabled(bool enabled) {
    if (enabled == m_scale9Enabled) {
        return;
    }
    // The new renderers carry nothing of the current look, so the remembered style is dropped here
    // and setBright at the end applies it afresh.
    m_brightStyle = BrightStyle::NONE;
    // The flag changes before any loading, since loadImage and setImagesFlipped cast the renderers
    // according to it.
    m_scale9Enabled = enabled;
    removeProtectedChild(m_buttonNormalRenderer);
    removeProtectedChild(m_buttonClickedRenderer);
    removeProtectedChild(m_buttonDisableRenderer);
    // All three are replaced before the first load: every load flips all three renderers, and one
    // left from the old mode would be cast to the wrong type.
    m_buttonNormalRenderer = createRenderer(enabled);
    m_buttonClickedRenderer = createRenderer(enabled);
    m_buttonDisableRenderer = createRenderer(enabled);
    // The loaders get back their own stored names. An image that was never given has an empty
    // name, and its new renderer stays empty.
    loadTextureNormal(m_normalFileName, m_normalTexType);
    loadTexturePressed(m_clickedFileName, m_pressedTexType);
    loadTextureDisabled(m_disabledFileName, m_disabledTexType);
    addProtectedChild(m_buttonNormalRenderer, kButtonImageZ, kButtonRendererTag);
    addProtectedChild(m_buttonClickedRenderer, kButtonImageZ, kButtonRendererTag);
    addProtectedChild(m_buttonDisableRenderer, kButtonImageZ, kButtonRendererTag);
    switchNineSliceSizing(this, enabled, m_prevIgnoreSize);
    // The loads above set cap insets for named images only; these calls also reach the renderers
    // whose loader returned early.
    setCapInsetsNormalRenderer(m_capInsetsNormal);
    setCapInsetsPressedRenderer(m_capInsetsPressed);
    setCapInsetsDisabledRenderer(m_capInsetsDisabled);
    setBright(m_bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // A refused request is not stored either. Turning ignore-size off does pass during nine-slice
    // and overwrites m_prevIgnoreSize, the value handed to the sizing switch when the mode
    // changes.
    if (m_scale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    m_prevIgnoreSize = ignore;
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsOf(Node* renderer, Rect& stored, const Rect& capInsets) {
    // Stored in plain mode too, so that insets given before nine-slice is turned on take effect
    // when it is.
    stored = capInsets;
    if (m_scale9Enabled) {
        buttonNineSlice(renderer)->setCapInsets(capInsets);
    }
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    setCapInsetsOf(m_buttonNormalRenderer, m_capInsetsNormal, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    setCapInsetsOf(m_buttonClickedRenderer, m_capInsetsPressed, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    setCapInsetsOf(m_buttonDisableRenderer, m_capInsetsDisabled, capInsets);
}

Node* Button::getVirtualRenderer() {
    if (!m_bright) {
        return m_buttonDisableRenderer;
    }
    switch (m_brightStyle) {
        case BrightStyle::NORMAL:
            return m_buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return m_buttonClickedRenderer;
        case BrightStyle::NONE:
            break;
    }
    return nullptr;
}

void Button::showImages(bool normal, bool pressed, bool disabled) {
    m_buttonNormalRenderer->setVisible(normal);
    m_buttonClickedRenderer->setVisible(pressed);
    m_buttonDisableRenderer->setVisible(disabled);
}

void Button::onPressStateChangedToNormal() {
    showImages(true, false, false);
    // With a pressed image of its own, the pressed look never altered the normal renderer, so
    // there is nothing to undo.
    if (m_pressedTextureLoaded) {
        return;
    }
    if (m_scale9Enabled) {
        // The grey of the pressed look replaced the renderer's colour, so the widget's own colour
        // and opacity are given out again.
        const Color3B colour = getColor();
        const uint8_t opacity = getOpacity();
        for (Node* renderer : {m_buttonNormalRenderer, m_buttonClickedRenderer, m_buttonDisableRenderer}) {
            renderer->setColor(colour);
        }
        for (Node* renderer : {m_buttonNormalRenderer, m_buttonClickedRenderer, m_buttonDisableRenderer}) {
            renderer->setOpacity(opacity);
        }
    } else {
        m_buttonNormalRenderer->stopAllActions();
        // Back to the scales of the last size pass, not to 1: an image 100 wide on a button 200
        // wide returns to 2.0.
        m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
    }
}

void Button::onPressStateChangedToPressed() {
    if (m_pressedTextureLoaded) {
        showImages(false, true, false);
        return;
    }
    // Without a pressed image the normal one has to stay visible, as it carries the pressed look.
    showImages(true, true, false);
    if (m_scale9Enabled) {
        m_buttonNormalRenderer->setColor(kButtonPressedGrey);
    } else {
        m_buttonNormalRenderer->stopAllActions();
        // The offset is added, not multiplied, so the growth depends on the fitted scale: 2.0
        // becomes 2.1, a twentieth more, while 0.5 becomes 0.6, a fifth more. Starting from the
        // stored scales keeps repeated presses from adding up.
        m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize + kButtonPressedScaleOffset,
                                         m_normalTextureScaleYInSize + kButtonPressedScaleOffset);
    }
}

void Button::onPressStateChangedToDisabled() {
    showImages(false, false, true);
    // A press may lead straight here without passing through normal, so the growth it left on the
    // normal renderer is taken back now.
    m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
    m_buttonClickedRenderer->setScale(m_pressedTextureScaleXInSize, m_pressedTextureScaleYInSize);
}

// Plain sprites flip through their own flags, which leaves their scale free for the size pass and
// the press look. Nine-slice renderers and the title are mirrored by a scale of -1 on the axis;
// `x` picks the axis.
void Button::setImagesFlipped(bool x, bool flipped) {
    const float sign = flipped ? -1.0f : 1.0f;
    Node* renderers[] = {m_buttonNormalRenderer, m_buttonClickedRenderer, m_buttonDisableRenderer};
    x ? m_titleRenderer->setScaleX(sign) : m_titleRenderer->setScaleY(sign);
    for (Node* renderer : renderers) {
        if (m_scale9Enabled) {
            x ? renderer->setScaleX(sign) : renderer->setScaleY(sign);
        } else {
            auto* sprite = static_cast<Sprite*>(renderer);
            x ? sprite->setFlippedX(flipped) : sprite->setFlippedY(flipped);
        }
    }
}

void Button::updateFlippedX() {
    setImagesFlipped(true, m_flippedX);
}

void Button::updateFlippedY() {
    setImagesFlipped(false, m_flippedY);
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    m_titleRenderer->setPosition(Vec2(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f));
    // Resizing just marks the images; the fitting waits for adaptRenderers, so several changes in
    // a row cost one pass.
    m_normalTextureAdaptDirty = true;
    m_pressedTextureAdaptDirty = true;
    m_disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers() {
    // The flag is cleared even when the pass gave up on the image; the next load or resize sets it
    // again.
    if (m_normalTextureAdaptDirty) {
        normalTextureScaleChangedWithSize();
        m_normalTextureAdaptDirty = false;
    }
    if (m_pressedTextureAdaptDirty) {
        pressedTextureScaleChangedWithSize();
        m_pressedTextureAdaptDirty = false;
    }
    if (m_disabledTextureAdaptDirty) {
        disabledTextureScaleChangedWithSize();
        m_disabledTextureAdaptDirty = false;
    }
}

// In plain mode with a set size, the recorded scale is widget size over image size: a 100 by 100
// image on a 200 by 50 button gives 2.0 and 0.5. A nine-slice renderer is resized instead, and 1
// is recorded for both axes.
void Button::imageScaleChangedWithSize(Node* renderer, const Size& imageSize, float* scaleX, float* scaleY) {
    const Size size = m_contentSize;
    float givenX = 1.0f;
    float givenY = 1.0f;
    if (m_ignoreSize) {
        if (!m_scale9Enabled) {
            renderer->setScale(1.0f);
        } else {
            // Clearing this one pointer is enough to skip both writes below, as they are guarded
            // by scaleX alone. Callers therefore pass both pointers or neither.
            scaleX = nullptr;  // a nine-slice renderer keeps its scale and size
        }
    } else if (m_scale9Enabled) {
        buttonNineSlice(renderer)->setPreferredSize(size);
    } else {
        // On false the divisions are never reached, and the recorded scales and the position stay
        // as they were.
        if (!scaleRendererToSize(renderer, imageSize, size)) {
            return;
        }
        givenX = size.width / imageSize.width;
        givenY = size.height / imageSize.height;
    }
    if (scaleX != nullptr) {
        *scaleX = givenX;
        *scaleY = givenY;
    }
    renderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

void Button::normalTextureScaleChangedWithSize() {
    imageScaleChangedWithSize(m_buttonNormalRenderer, m_normalTextureSize, &m_normalTextureScaleXInSize,
                              &m_normalTextureScaleYInSize);
}

void Button::pressedTextureScaleChangedWithSize() {
    imageScaleChangedWithSize(m_buttonClickedRenderer, m_pressedTextureSize, &m_pressedTextureScaleXInSize,
                              &m_pressedTextureScaleYInSize);
}

void Button::disabledTextureScaleChangedWithSize() {
    // No scales are kept for the disabled image, because no press handler rescales it.
    imageScaleChangedWithSize(m_buttonDisableRenderer, m_disabledTextureSize, nullptr, nullptr);
}

void Button::setTitleText(const std::string& text) {
    m_titleRenderer->setString(text);
}

void Button::setTitleColor(const Color3B& color) {
    m_titleRenderer->setColor(color);
}

// The current font type decides the route. A size of 12.7 gives a TrueType title 12 and a system
// title 12.7, while m_fontSize becomes 12 in both cases.
void Button::setTitleFontSize(float size) {
    const int whole = buttonWholePoints(size);
    if (m_type == FontType::TTF) {
        TTFConfig config = m_titleRenderer->getTTFConfig();
        config.fontSize = whole;
        m_titleRenderer->setTTFConfig(config);
    } else {
        m_titleRenderer->setSystemFontSize(size);
    }
    m_fontSize = whole;
}

// The font type set here steers later size changes. The TrueType branch also hands over the stored
// size; the system branch passes on the name alone, so the label keeps its size until
// setTitleFontSize is called.
void Button::setTitleFontName(const std::string& fontName) {
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config = m_titleRenderer->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = m_fontSize;
        m_titleRenderer->setTTFConfig(config);
        m_type = FontType::TTF;
    } else {
        m_titleRenderer->setSystemFontName(fontName);
        m_type = FontType::SYSTEM;
    }
    m_fontName = fontName;
}

Widget* Button::createCloneInstance() {
    return Button::create();
}

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    if (button == nullptr) {
        return;
    }
    // Set before the nine-slice switch, which passes this value on to the sizing code.
    m_prevIgnoreSize = button->m_prevIgnoreSize;
    // The mode comes before the images, because switching replaces the renderers and would have to
    // load everything a second time.
    setScale9Enabled(button->m_scale9Enabled);
    loadTextureNormal(button->m_normalFileName, button->m_normalTexType);
    loadTexturePressed(button->m_clickedFileName, button->m_pressedTexType);
    loadTextureDisabled(button->m_disabledFileName, button->m_disabledTexType);
    setCapInsetsNormalRenderer(button->m_capInsetsNormal);
    setCapInsetsPressedRenderer(button->m_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->m_capInsetsDisabled);
    setTitleText(button->m_titleRenderer->getString());
    // Name before size: the name settles the font type, and the size then takes the route of that
    // type.
    setTitleFontName(button->m_fontName);
    setTitleFontSize(static_cast<float>(button->m_fontSize));
    setTitleColor(button->m_titleRenderer->getColor());
}

}  // namespace lumo2d::ui
