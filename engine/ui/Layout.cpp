// The panel's children, layout pass, backgrounds and cloning; its clipping is in LayoutClipping.cpp.

#include "engine/ui/Layout.h"

#include "engine/2d/Autoreleased.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/LayerColor.h"
#include "engine/2d/LayerGradient.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LinearHorizontalLayoutManager.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/LinearVerticalLayoutManager.h"
#include "engine/ui/RelativeLayoutManager.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Scale9Sprite.h"

#include <new>

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo layoutType = registerClass<Layout>("Layout");

}  // namespace

using extension::Scale9Sprite;

Layout* Layout::create() {
    return autoreleasedIfInit(new (std::nothrow) Layout(), [](Layout* layout) { return layout->init(); });
}

Layout::~Layout() {
    // The panel holds its own reference to the stencil, given back here.
    if (m_clippingStencil != nullptr) {
        m_clippingStencil->release();
    }
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default child finder captures the panel as a raw pointer, so a copy of it must not be
    // called once the panel is gone.
    onPassFocusToChild = [this](FocusDirection direction, Widget* current) {
        return findChildWidgetIndex(direction, current, true);
    };
    return true;
}

std::string Layout::getDescription() const {
    return "Layout";
}

void Layout::onEnter() {
    Widget::onEnter();
    // The stencil's enter and exit are forwarded by hand here and in onExit, so the two calls must
    // stay paired.
    if (m_clippingStencil != nullptr) {
        m_clippingStencil->onEnter();
    }
    // Both are marked on every entry, so the layout and the clipping rectangle are worked out
    // afresh after the panel has been off stage.
    m_doLayoutDirty = true;
    m_clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (m_clippingStencil != nullptr) {
        m_clippingStencil->onExit();
    }
}

// The shorter overloads fill in the child's own z-order and tag and end in the three-argument one,
// which does the work. For a null child they pass 0 and -1 instead of reading from it.
void Layout::addChild(Node* child) {
    addChild(child, child != nullptr ? child->getLocalZOrder() : 0);
}

void Layout::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child != nullptr ? child->getTag() : -1);
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    // The cast gives null for a plain node and for a null child, so those get no layout parameter.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, tag);
    m_doLayoutDirty = true;
}

// Goes straight to the base class and not through the tag overload, so it has to supply the
// parameter and mark the layout itself.
void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, name);
    m_doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    // The remaining children may have to close the gap, so the next doLayout must run again.
    m_doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    m_doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    m_doLayoutDirty = true;
}

// Gives the child a parameter of the kind the current layout type reads. A null parameter fails
// the cast just as one of the wrong kind does, so both are replaced; one that already fits is kept
// with its settings. A child with a relative parameter added to a VERTICAL panel gets a new linear
// one, and switching the panel back to RELATIVE creates another instead of restoring the first.
// Other layout types leave the child as it is.
void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    switch (m_layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default:
            break;
    }
}

void Layout::setLayoutType(Type type) {
    // Stored before the loop, because the helper picks the parameter kind from it.
    m_layoutType = type;
    for (Node* child : m_children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyTheLayoutParameterLackToChild(widget);
        }
    }
    m_doLayoutDirty = true;
}

LayoutManager* Layout::createLayoutManager() {
    switch (m_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        default:
            // No manager means that doLayout moves nothing and the children stay where they were
            // put.
            return nullptr;
    }
}

void Layout::doLayout() {
    if (!m_doLayoutDirty) {
        return;
    }
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    // Cleared after the manager has run, so marks made on this panel during the pass do not ask
    // for another one. It is cleared without a manager too.
    m_doLayoutDirty = false;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // The stencil, the backgrounds and the two dirty marks all depend on the content size, so
    // anything new that is sized to the panel has to be updated here as well.
    setStencilClippingSize(m_contentSize);
    m_doLayoutDirty = true;
    m_clippingRectDirty = true;
    if (m_backGroundImage != nullptr) {
        // Both kinds of image are centred, at (150, 100) in a panel of 300 by 200, but just the
        // nine-slice one is stretched to the panel. The plain sprite keeps its own size.
        m_backGroundImage->setPosition(Vec2(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f));
        if (m_backGroundScale9Enabled) {
            static_cast<Scale9Sprite*>(m_backGroundImage)->setPreferredSize(m_contentSize);
        }
    }
    if (m_colorRender != nullptr) {
        m_colorRender->setContentSize(m_contentSize);
    }
    if (m_gradientRender != nullptr) {
        m_gradientRender->setContentSize(m_contentSize);
    }
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == m_colorType) {
        return;
    }
    // Both flags look at the outgoing type, so they must be worked out before m_colorType changes.
    // Going from SOLID to GRADIENT sets dropsColor alone: the colour layer is removed and its
    // pointer cleared, then the gradient is built below.
    const bool dropsColor = m_colorType == BackGroundColorType::NONE || m_colorType == BackGroundColorType::SOLID;
    const bool dropsGradient = m_colorType == BackGroundColorType::NONE || m_colorType == BackGroundColorType::GRADIENT;
    if (dropsColor && m_colorRender != nullptr) {
        removeProtectedChild(m_colorRender, true);
        m_colorRender = nullptr;
    }
    if (dropsGradient && m_gradientRender != nullptr) {
        removeProtectedChild(m_gradientRender, true);
        m_gradientRender = nullptr;
    }
    m_colorType = type;
    // The new layer is filled from the stored values, so colours, opacity and vector set while
    // another type was active take effect now. NONE builds nothing.
    switch (m_colorType) {
        case BackGroundColorType::SOLID:
            m_colorRender = LayerColor::create();
            m_colorRender->setContentSize(m_contentSize);
            m_colorRender->setOpacity(m_cOpacity);
            m_colorRender->setColor(m_cColor);
            addProtectedChild(m_colorRender, kBackGroundColorZOrder, kBackGroundTag);
            break;
        case BackGroundColorType::GRADIENT:
            m_gradientRender = LayerGradient::create();
            m_gradientRender->setContentSize(m_contentSize);
            m_gradientRender->setOpacity(m_cOpacity);
            m_gradientRender->setStartColor(m_gStartColor);
            m_gradientRender->setEndColor(m_gEndColor);
            m_gradientRender->setVector(m_alongVector);
            addProtectedChild(m_gradientRender, kBackGroundColorZOrder, kBackGroundTag);
            break;
        default:
            break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    // Stored even when there is no solid layer, for setBackGroundColorType to use when it makes
    // one. The gradient and vector setters work the same way.
    m_cColor = color;
    if (m_colorRender != nullptr) {
        m_colorRender->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    m_gStartColor = startColor;
    m_gEndColor = endColor;
    if (m_gradientRender != nullptr) {
        m_gradientRender->setStartColor(startColor);
        m_gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    // One opacity serves both the solid and the gradient layer, so it carries over when the type
    // changes.
    m_cOpacity = opacity;
    if (m_colorType == BackGroundColorType::SOLID && m_colorRender != nullptr) {
        m_colorRender->setOpacity(opacity);
    } else if (m_colorType == BackGroundColorType::GRADIENT && m_gradientRender != nullptr) {
        m_gradientRender->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    m_alongVector = vector;
    if (m_gradientRender != nullptr) {
        m_gradientRender->setVector(vector);
    }
}

// Creates an empty image whose class follows m_backGroundScale9Enabled. Other methods cast
// m_backGroundImage by that flag, so the flag must not change while an image of the other class is
// in place.
void Layout::addBackGroundImage() {
    if (m_backGroundScale9Enabled) {
        auto* image = Scale9Sprite::create();
        addProtectedChild(image, kBackGroundImageZOrder, kBackGroundTag);
        image->setPreferredSize(m_contentSize);
        m_backGroundImage = image;
    } else {
        m_backGroundImage = Sprite::create();
        addProtectedChild(m_backGroundImage, kBackGroundImageZOrder, kBackGroundTag);
    }
    m_backGroundImage->setPosition(Vec2(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f));
}

void Layout::removeBackGroundImage() {
    if (m_backGroundImage == nullptr) {
        return;
    }
    removeProtectedChild(m_backGroundImage, true);
    // Cleared so that the null checks elsewhere hold and the next setBackGroundImage creates a new
    // image.
    m_backGroundImage = nullptr;
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the current image and the stored name untouched; it does not remove the
    // background.
    if (fileName.empty()) {
        return;
    }
    if (m_backGroundImage == nullptr) {
        addBackGroundImage();
    }
    m_backGroundImageFileName = fileName;
    m_bgImageTexType = texType;
    if (m_backGroundScale9Enabled) {
        auto* image = static_cast<Scale9Sprite*>(m_backGroundImage);
        if (texType == TextureResType::LOCAL) {
            image->initWithFile(fileName);
        } else if (texType == TextureResType::PLIST) {
            image->initWithSpriteFrameName(fileName);
        }
        // The image has just been initialised anew, so the panel's size is applied again after
        // loading, followed by position, colour and opacity.
        image->setPreferredSize(m_contentSize);
    } else {
        auto* image = static_cast<Sprite*>(m_backGroundImage);
        if (texType == TextureResType::LOCAL) {
            image->setTexture(fileName);
        } else if (texType == TextureResType::PLIST) {
            image->setSpriteFrame(fileName);
        }
    }
    m_backGroundImage->setPosition(Vec2(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f));
    m_backGroundImage->setColor(m_backGroundImageColor);
    m_backGroundImage->setOpacity(m_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool able) {
    if (able == m_backGroundScale9Enabled) {
        return;
    }
    // The order matters: the old image goes, the flag flips, and then addBackGroundImage picks the
    // class by the new flag. The stored file is loaded into it and the insets come last, on the
    // loaded image. With no stored name the load returns early and the new image stays empty.
    removeBackGroundImage();
    m_backGroundScale9Enabled = able;
    addBackGroundImage();
    setBackGroundImage(m_backGroundImageFileName, m_bgImageTexType);
    setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    // Kept while the image is plain, and applied when setBackGroundImageScale9Enabled switches to
    // nine-slice.
    m_backGroundImageCapInsets = capInsets;
    if (m_backGroundScale9Enabled && m_backGroundImage != nullptr) {
        static_cast<Scale9Sprite*>(m_backGroundImage)->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    // Colour and opacity are remembered without an image, and setBackGroundImage applies them
    // after it loads one.
    m_backGroundImageColor = color;
    if (m_backGroundImage != nullptr) {
        m_backGroundImage->setColor(color);
    }
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    m_backGroundImageOpacity = opacity;
    if (m_backGroundImage != nullptr) {
        m_backGroundImage->setOpacity(opacity);
    }
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (model == nullptr) {
        return;
    }
    // Nine-slice is settled first so that the image is created in the right class, and the insets
    // follow the image they belong to. If the flag already matches, this call does nothing and
    // setBackGroundImage creates the image when the model has a file name.
    setBackGroundImageScale9Enabled(model->m_backGroundScale9Enabled);
    setBackGroundImage(model->m_backGroundImageFileName, model->m_bgImageTexType);
    setBackGroundImageCapInsets(model->m_backGroundImageCapInsets);
    // Creates the layer first; the setters after it store the model's values and pass them to that
    // layer.
    setBackGroundColorType(model->m_colorType);
    setBackGroundColor(model->m_cColor);
    setBackGroundColor(model->m_gStartColor, model->m_gEndColor);
    setBackGroundColorOpacity(model->m_cOpacity);
    setBackGroundColorVector(model->m_alongVector);
    setLayoutType(model->m_layoutType);
    setClippingEnabled(model->m_clippingEnabled);
    setClippingType(model->m_clippingType);
    m_loopFocus = model->m_loopFocus;
    m_passFocusToChild = model->m_passFocusToChild;
}

}  // namespace lumo2d::ui
