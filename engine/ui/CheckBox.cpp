/*
 * Shows a two-state box from five plain sprites: the box, its pressed look, the cross, and the
 * disabled forms of box and cross. A touch that ends in releaseUpEvent flips the selection, shows
 * or hides the cross and then reports to the callback and the listener, while setSelectedState
 * changes the same flag without a report. The press handlers choose the visible sprites from the
 * touch state and the flag. Loading or resizing marks sprites dirty, and adaptRenderers fits the
 * marked ones to the content size.
 */
#include "engine/ui/CheckBox.h"

#include "engine/2d/Sprite.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/RendererImage.h"

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo checkBoxType = registerClass<CheckBox>("CheckBox");

constexpr int kCheckBoxRendererZ = -1;
constexpr int kCheckBoxRendererTag = -1;

}  // namespace

CheckBox::CheckBox() {
    setTouchEnabled(true);
}

CheckBox* CheckBox::create() {
    auto* checkBox = new CheckBox();
    if (checkBox->init()) {
        checkBox->autorelease();
        return checkBox;
    }
    delete checkBox;
    return nullptr;
}

std::string CheckBox::getDescription() const {
    return "CheckBox";
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    // Flag and cross change together, so a box that is already unselected needs no touch. The base
    // init comes first because the cross's renderer must exist here.
    if (m_isSelected) {
        m_isSelected = false;
        m_frontCross.renderer->setVisible(false);
    }
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType) {
    // Goes through the short init so that the box starts unselected before its images arrive.
    if (!init()) {
        return false;
    }
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void CheckBox::initRenderer() {
    for (Image* image : images()) {
        image->renderer = Sprite::create();
        // The sprites share one z order, so nothing but the sequence of images() ranks the cross
        // against the boxes.
        addProtectedChild(image->renderer, kCheckBoxRendererZ, kCheckBoxRendererTag);
    }
}

Node* CheckBox::getVirtualRenderer() {
    return m_backGroundBox.renderer;
}

Size CheckBox::getVirtualRendererSize() const {
    // Scaling a sprite leaves its content size alone, so this is the image's own size even after
    // the box was fitted to a larger widget.
    return m_backGroundBox.renderer->getContentSize();
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType) {
    loadBackGroundBoxTexture(backGround, texType);
    loadBackGroundBoxSelectedTexture(backGroundSelected, texType);
    loadFrontCrossTexture(cross, texType);
    loadBackGroundBoxDisabledTexture(backGroundDisabled, texType);
    loadFrontCrossDisabledTexture(frontCrossDisabled, texType);
}

void CheckBox::loadImage(Image& image, const std::string& name, TextureResType texType) {
    // An empty name keeps the image loaded before, along with its stored name and kind.
    if (name.empty()) {
        return;
    }
    image.fileName = name;
    image.texType = texType;
    loadRendererImage(image.renderer, false, name, texType);
    updateFlippedX();
    updateFlippedY();
    // The address tells which image is being loaded. The normal box alone gives the widget its
    // size; the other four are fitted to it.
    if (&image == &m_backGroundBox) {
        updateContentSizeWithTextureSize(image.renderer->getContentSize());
    }
    image.adaptDirty = true;
}

void CheckBox::loadBackGroundBoxTexture(const std::string& backGround, TextureResType texType) {
    loadImage(m_backGroundBox, backGround, texType);
}

void CheckBox::loadBackGroundBoxSelectedTexture(const std::string& backGroundSelected, TextureResType texType) {
    loadImage(m_backGroundSelectedBox, backGroundSelected, texType);
}

void CheckBox::loadFrontCrossTexture(const std::string& cross, TextureResType texType) {
    loadImage(m_frontCross, cross, texType);
}

void CheckBox::loadBackGroundBoxDisabledTexture(const std::string& backGroundDisabled, TextureResType texType) {
    loadImage(m_backGroundBoxDisabled, backGroundDisabled, texType);
}

void CheckBox::loadFrontCrossDisabledTexture(const std::string& frontCrossDisabled, TextureResType texType) {
    loadImage(m_frontCrossDisabled, frontCrossDisabled, texType);
}

// For callers in code: the cross follows, but no event goes out, unlike a change made by touch.
void CheckBox::setSelectedState(bool selected) {
    if (selected == m_isSelected) {
        return;
    }
    m_isSelected = selected;
    m_frontCross.renderer->setVisible(selected);
}

// Replaces any earlier pair and leaves m_checkBoxEventCallback alone. No retain is made here, so
// the caller looks after the target's lifetime.
void CheckBox::addEventListener(Ref* target, SelectionSelector selector) {
    m_checkBoxEventListener = target;
    m_checkBoxEventSelector = selector;
}

void CheckBox::onPressStateChangedToNormal() {
    m_backGroundBox.renderer->setVisible(true);
    m_backGroundSelectedBox.renderer->setVisible(false);
    m_backGroundBoxDisabled.renderer->setVisible(false);
    m_frontCrossDisabled.renderer->setVisible(false);
    // An unselected box needs no step here, since each place that clears the flag also hides the
    // cross.
    if (m_isSelected) {
        m_frontCross.renderer->setVisible(true);
    }
}

// The cross is left as it was, so a selected box keeps it over the pressed look.
void CheckBox::onPressStateChangedToPressed() {
    m_backGroundBox.renderer->setVisible(false);
    m_backGroundSelectedBox.renderer->setVisible(true);
    m_backGroundBoxDisabled.renderer->setVisible(false);
    m_frontCrossDisabled.renderer->setVisible(false);
}

void CheckBox::onPressStateChangedToDisabled() {
    m_backGroundBox.renderer->setVisible(false);
    m_backGroundSelectedBox.renderer->setVisible(false);
    m_backGroundBoxDisabled.renderer->setVisible(true);
    // The normal cross goes whatever the selection; a selected box shows the disabled cross in its
    // place, which the other two handlers hide again.
    m_frontCross.renderer->setVisible(false);
    if (m_isSelected) {
        m_frontCrossDisabled.renderer->setVisible(true);
    }
}

void CheckBox::releaseUpEvent() {
    // A listener may remove the check box from its parent: it lives until every report is made.
    retain();
    Widget::releaseUpEvent();
    // Read after the base class has reported the release, so a change made by a listener during
    // that report is flipped, not overwritten: if it selects an unselected box, the box ends up
    // unselected.
    const bool selected = !m_isSelected;
    m_isSelected = selected;
    m_frontCross.renderer->setVisible(selected);
    // Sent last, so a listener that asks for the state or looks at the cross finds the new one.
    selectedEvent(selected ? EventType::SELECTED : EventType::UNSELECTED);
    release();
}

void CheckBox::selectedEvent(EventType type) {
    // Callback and listener are independent, and both are told when both are set. The listener is
    // read after the callback returns, so a pair changed by the callback already counts for this
    // event.
    if (m_checkBoxEventCallback) {
        m_checkBoxEventCallback(this, type);
    }
    // Target and selector are both needed; with one missing, this report is skipped.
    if (m_checkBoxEventListener != nullptr && m_checkBoxEventSelector != nullptr) {
        (m_checkBoxEventListener->*m_checkBoxEventSelector)(this, type);
    }
}

void CheckBox::updateFlippedX() {
    for (Image* image : images()) {
        image->renderer->setFlippedX(m_flippedX);
    }
}

void CheckBox::updateFlippedY() {
    for (Image* image : images()) {
        image->renderer->setFlippedY(m_flippedY);
    }
}

void CheckBox::onSizeChanged() {
    Widget::onSizeChanged();
    for (Image* image : images()) {
        image->adaptDirty = true;
    }
}

void CheckBox::adaptRenderers() {
    for (Image* image : images()) {
        if (image->adaptDirty) {
            // The flag is cleared after this whether or not the sprite could be fitted, so a
            // sprite that failed waits for the next load or resize.
            imageScaleChangedWithSize(image->renderer);
            image->adaptDirty = false;
        }
    }
}

void CheckBox::imageScaleChangedWithSize(Sprite* renderer) {
    const Size size = m_contentSize;
    if (m_ignoreSize) {
        renderer->setScale(1.0f);
    } else if (!scaleRendererToSize(renderer, renderer->getContentSize(), size)) {
        return;
    }
    renderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

Widget* CheckBox::createCloneInstance() {
    return CheckBox::create();
}

void CheckBox::copySpecialProperties(Widget* model) {
    auto* checkBox = dynamic_cast<CheckBox*>(model);
    if (checkBox == nullptr) {
        return;
    }
    // Empty names are skipped by the loaders, so images the model lacks stay unset in a fresh
    // clone.
    loadBackGroundBoxTexture(checkBox->m_backGroundBox.fileName, checkBox->m_backGroundBox.texType);
    loadBackGroundBoxSelectedTexture(checkBox->m_backGroundSelectedBox.fileName,
                                     checkBox->m_backGroundSelectedBox.texType);
    loadFrontCrossTexture(checkBox->m_frontCross.fileName, checkBox->m_frontCross.texType);
    loadBackGroundBoxDisabledTexture(checkBox->m_backGroundBoxDisabled.fileName,
                                     checkBox->m_backGroundBoxDisabled.texType);
    loadFrontCrossDisabledTexture(checkBox->m_frontCrossDisabled.fileName, checkBox->m_frontCrossDisabled.texType);
    // Sets the flag and the cross without an event, so copying a selected box reports nothing.
    setSelectedState(checkBox->m_isSelected);
    // The copy reports to the same listener and callback as its model, which can tell the two
    // apart by the sender passed along.
    m_checkBoxEventListener = checkBox->m_checkBoxEventListener;
    m_checkBoxEventSelector = checkBox->m_checkBoxEventSelector;
    m_checkBoxEventCallback = checkBox->m_checkBoxEventCallback;
}

}  // namespace lumo2d::ui
