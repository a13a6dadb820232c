/*
 * Turns a touch on a thumb into a whole percent, and draws both the thumb and the progress image
 * from that one value, m_percent. Loading a bar image or resizing marks the track and the progress
 * dirty; adaptRenderers later refits them, the track first, because that step sets m_barLength,
 * which drawing and touch conversion both divide or multiply by. A touch passes through
 * getPercentWithBallPos, then setPercent, then percentChangedEvent. File names and image types are
 * stored so that setScale9Enabled can fill its new renderers and a clone can load the same images.
 */
#include "engine/ui/Slider.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Touch.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/RendererImage.h"
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

namespace lumo2d::ui {

namespace {

// Initialising this constant is what registers the class under "Slider"; nothing else here reads
// it.
const ObjectFactory::TInfo sliderType = registerClass<Slider>("Slider");

// The thumb sits one step above the bars. Track and progress share a z value, so wherever they are
// added the track goes first.
constexpr int kSliderBarZ = -2;
constexpr int kSliderBallZ = -1;
constexpr int kSliderRendererTag = -1;

}  // namespace

Slider* Slider::create() {
    auto* slider = new Slider();
    if (slider->init()) {
        slider->autorelease();
        return slider;
    }
    // A failed init comes before autorelease, so the object is still owned here and is deleted
    // directly.
    delete slider;
    return nullptr;
}

Slider::Slider() {
    setTouchEnabled(true);
}

bool Slider::init() {
    return Widget::init();
}

std::string Slider::getDescription() const {
    return "Slider";
}

void Slider::initRenderer() {
    m_barRenderer = Sprite::create();
    m_progressBarRenderer = Sprite::create();
    // Anchored at the middle of its left edge, so the progress grows to the right from x = 0 as
    // the percent rises.
    m_progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(m_barRenderer, kSliderBarZ, kSliderRendererTag);
    addProtectedChild(m_progressBarRenderer, kSliderBarZ, kSliderRendererTag);
    m_slidBallNormalRenderer = Sprite::create();
    m_slidBallPressedRenderer = Sprite::create();
    m_slidBallPressedRenderer->setVisible(false);
    m_slidBallDisabledRenderer = Sprite::create();
    m_slidBallDisabledRenderer->setVisible(false);
    m_slidBallRenderer = Node::create();
    m_slidBallRenderer->addChild(m_slidBallNormalRenderer);
    m_slidBallRenderer->addChild(m_slidBallPressedRenderer);
    m_slidBallRenderer->addChild(m_slidBallDisabledRenderer);
    addProtectedChild(m_slidBallRenderer, kSliderBallZ, kSliderRendererTag);
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) {
        return;
    }
    m_textureFile = fileName;
    m_barTexType = texType;
    loadRendererImage(m_barRenderer, m_scale9Enabled, fileName, texType);
    // Both flags go up, whether or not the size update below changes anything, since a new track
    // image has to be fitted even at the same content size.
    m_barRendererAdaptDirty = true;
    m_progressBarRendererDirty = true;
    updateContentSizeWithTextureSize(m_barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) {
        return;
    }
    m_progressBarTextureFile = fileName;
    m_progressBarTexType = texType;
    loadRendererImage(m_progressBarRenderer, m_scale9Enabled, fileName, texType);
    // Set again on each load because setScale9Enabled replaces the renderer that initRenderer
    // anchored.
    m_progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The full size is noted at load time; the later fit and setPercent work from it rather than
    // from what is shown at the current percent.
    m_progressBarTextureSize = m_progressBarRenderer->getContentSize();
    m_progressBarRendererDirty = true;
}

void Slider::loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType) {
    loadBallNormalTexture(normal, texType);
    loadBallPressedTexture(pressed, texType);
    loadBallDisabledTexture(disabled, texType);
}

void Slider::loadBallNormalTexture(const std::string& normal, TextureResType texType) {
    loadBallTexture(m_slidBallNormalRenderer, m_slidBallNormalTextureFile, m_ballNTexType, normal, texType);
}

void Slider::loadBallPressedTexture(const std::string& pressed, TextureResType texType) {
    loadBallTexture(m_slidBallPressedRenderer, m_slidBallPressedTextureFile, m_ballPTexType, pressed, texType);
}

void Slider::loadBallDisabledTexture(const std::string& disabled, TextureResType texType) {
    loadBallTexture(m_slidBallDisabledRenderer, m_slidBallDisabledTextureFile, m_ballDTexType, disabled, texType);
}

void Slider::loadBallTexture(Sprite* renderer, std::string& storedName, TextureResType& storedType,
                             const std::string& name, TextureResType texType) {
    if (name.empty()) {
        return;
    }
    storedName = name;
    storedType = texType;
    // The thumb is loaded as a plain sprite whatever m_scale9Enabled says, which is why switching
    // nine-slice leaves the thumb images alone.
    loadRendererImage(renderer, false, name, texType);
}

void Slider::setScale9Enabled(bool enabled) {
    if (enabled == m_scale9Enabled) {
        return;
    }
    // The flag changes before anything is rebuilt: the loaders pass it on, and the casts to
    // Scale9Sprite rely on it matching the real type of both bar renderers. Renderers and flag
    // must therefore change together.
    m_scale9Enabled = enabled;
    removeProtectedChild(m_barRenderer);
    removeProtectedChild(m_progressBarRenderer);
    m_barRenderer = createRenderer(enabled);
    m_progressBarRenderer = createRenderer(enabled);
    // The new renderers start without images, so the stored names are loaded again; a name that
    // was never set is empty and is skipped by the loader.
    loadBarTexture(m_textureFile, m_barTexType);
    loadProgressBarTexture(m_progressBarTextureFile, m_progressBarTexType);
    addProtectedChild(m_barRenderer, kSliderBarZ, kSliderRendererTag);
    addProtectedChild(m_progressBarRenderer, kSliderBarZ, kSliderRendererTag);
    switchNineSliceSizing(this, enabled, m_prevIgnoreSize);
    // Insets are stored even while the bars are plain, and take effect here once the renderers are
    // nine-slice.
    setCapInsetsBarRenderer(m_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(m_capInsetsProgressBarRenderer);
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    // Under nine-slice a request to follow the image size is dropped whole, so m_prevIgnoreSize
    // keeps its earlier value too.
    if (m_scale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    m_prevIgnoreSize = ignore;
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    m_capInsetsBarRenderer = capInsets;
    if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_barRenderer)->setCapInsets(capInsets);
    }
}

void Slider::setCapInsetsProgressBarRenderer(const Rect& capInsets) {
    m_capInsetsProgressBarRenderer = capInsets;
    if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_progressBarRenderer)->setCapInsets(capInsets);
    }
}

// Places the thumb at its share of m_barLength: 37 percent of a 200 point track puts it at x = 74.
// Nine-slice progress is resized to that width, while a plain one shows the same share of its
// image instead. Before the first fit m_barLength is 0, so the thumb stands at 0 until the fitting
// steps call this again with the stored percent.
void Slider::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
    const float share = float(m_percent) / 100.0f;
    const float distance = share * m_barLength;
    m_slidBallRenderer->setPosition(Vec2(distance, m_contentSize.height / 2.0f));
    if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_progressBarRenderer)
            ->setPreferredSize(Size(distance, m_progressBarTextureSize.height));
    } else {
        showImageShare(static_cast<Sprite*>(m_progressBarRenderer), m_progressBarTextureSize.width, share);
    }
}

// The fraction is cut off, not rounded: on a 200 point track x = 59.9 gives 29.95 and so 29. The
// length check keeps the division away from zero before the track has been fitted.
int Slider::getPercentWithBallPos(float x) const {
    if (m_barLength <= 0.0f) {
        return 0;
    }
    // Clamped before the cast: a touch far off the track must not overflow the integer.
    return int(std::clamp(x / m_barLength * 100.0f, 0.0f, 100.0f));
}

void Slider::percentChangedEvent() {
    // A listener may remove the slider: it lives until both have been told.
    retain();
    if (m_sliderEventListener != nullptr && m_sliderEventSelector != nullptr) {
        (m_sliderEventListener->*m_sliderEventSelector)(this, EventType::ON_PERCENTAGE_CHANGED);
    }
    if (m_eventCallback) {
        m_eventCallback(this, EventType::ON_PERCENTAGE_CHANGED);
    }
    release();
}

void Slider::addEventListener(Ref* target, PercentChangedSelector selector) {
    m_sliderEventListener = target;
    m_sliderEventSelector = selector;
}

// The point is taken into the image's own space, so the box can start at 0, 0 wherever the thumb
// has moved.
bool Slider::hitTest(const Vec2& point) {
    const Vec2 local = m_slidBallNormalRenderer->convertToNodeSpace(point);
    const Size& size = m_slidBallNormalRenderer->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // The base call comes first because m_hit and m_touchBeganPosition are read right after it.
    // The thumb then centres on the touch: pressed at x = 108 on a 200 point track, a thumb
    // standing at 100 jumps to 54 percent.
    const bool taken = Widget::onTouchBegan(touch, event);
    if (m_hit) {
        const Vec2 local = convertToNodeSpace(m_touchBeganPosition);
        setPercent(getPercentWithBallPos(local.x));
        percentChangedEvent();
    }
    return taken;
}

// No hit test is made here, so the drag goes on when the finger slides off the thumb; past either
// end the percent stays at 0 or 100.
void Slider::onTouchMoved(Touch* touch, Event*) {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    setPercent(getPercentWithBallPos(local.x));
    percentChangedEvent();
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
}

Size Slider::getVirtualRendererSize() const {
    return m_barRenderer != nullptr ? m_barRenderer->getContentSize() : Size::ZERO;
}

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    m_barRendererAdaptDirty = true;
    m_progressBarRendererDirty = true;
}

// The order matters when both flags are set: the progress step ends in setPercent, which needs the
// m_barLength that the track step has just stored.
void Slider::adaptRenderers() {
    if (m_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        m_barRendererAdaptDirty = false;
    }
    if (m_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        m_progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize() {
    const Size size = m_contentSize;
    // Stored before the early return below, so the length follows the content size even when the
    // track image cannot be fitted.
    m_barLength = size.width;
    if (m_ignoreSize) {
        m_barRenderer->setScale(1.0f);
    } else if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_barRenderer)->setPreferredSize(size);
    } else if (!scaleRendererToSize(m_barRenderer, m_barRenderer->getContentSize(), size)) {
        return;
    }
    m_barRenderer->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    // The percent is unchanged, but its distance in points depends on the new length and height.
    setPercent(m_percent);
}

// Fits the whole progress image to the slider first, then lets setPercent reduce it. A plain image
// 100 wide on a 200 wide slider is stretched by 2, so at 50 percent the visible 50 come out 100
// wide and end at the thumb.
void Slider::progressBarRendererScaleChangedWithSize() {
    const Size size = m_contentSize;
    if (!m_scale9Enabled) {
        if (!scaleRendererToSize(m_progressBarRenderer, m_progressBarTextureSize, size)) {
            return;
        }
    } else if (!m_ignoreSize) {
        auto* nine = static_cast<extension::Scale9Sprite*>(m_progressBarRenderer);
        nine->setPreferredSize(size);
        // Read while the renderer still has its full size, because setPercent narrows it but goes
        // on using this height.
        m_progressBarTextureSize = nine->getContentSize();
    }
    m_progressBarRenderer->setPosition(Vec2(0.0f, size.height / 2.0f));
    setPercent(m_percent);
}

// The pointer comparison leaves one image visible, so callers need not know which state came
// before.
void Slider::showBall(Sprite* shown) {
    m_slidBallNormalRenderer->setVisible(shown == m_slidBallNormalRenderer);
    m_slidBallPressedRenderer->setVisible(shown == m_slidBallPressedRenderer);
    m_slidBallDisabledRenderer->setVisible(shown == m_slidBallDisabledRenderer);
}

void Slider::onPressStateChangedToNormal() {
    showBall(m_slidBallNormalRenderer);
}

void Slider::onPressStateChangedToPressed() {
    showBall(m_slidBallPressedRenderer);
}

void Slider::onPressStateChangedToDisabled() {
    showBall(m_slidBallDisabledRenderer);
}

Widget* Slider::createCloneInstance() {
    return Slider::create();
}

void Slider::copySpecialProperties(Widget* model) {
    auto* slider = dynamic_cast<Slider*>(model);
    if (slider == nullptr) {
        return;
    }
    m_prevIgnoreSize = slider->m_prevIgnoreSize;
    // Nine-slice is switched before the images are loaded, so they go straight into the right kind
    // of renderer.
    setScale9Enabled(slider->m_scale9Enabled);
    loadBarTexture(slider->m_textureFile, slider->m_barTexType);
    loadProgressBarTexture(slider->m_progressBarTextureFile, slider->m_progressBarTexType);
    loadBallNormalTexture(slider->m_slidBallNormalTextureFile, slider->m_ballNTexType);
    loadBallPressedTexture(slider->m_slidBallPressedTextureFile, slider->m_ballPTexType);
    loadBallDisabledTexture(slider->m_slidBallDisabledTextureFile, slider->m_ballDTexType);
    // Sets the value without sending an event; the clone then shares the model's listener,
    // selector and callback, and the listener must outlive both sliders.
    setPercent(slider->getPercent());
    m_sliderEventListener = slider->m_sliderEventListener;
    m_sliderEventSelector = slider->m_sliderEventSelector;
    m_eventCallback = slider->m_eventCallback;
}

}  // namespace lumo2d::ui
