/*
 * Keeps one renderer child in step with the widget's image, flips, cap insets and size. Loading an
 * image or changing the size marks the renderer dirty, and adaptRenderers later fits it once,
 * however many changes came before. m_scale9Enabled tells which concrete type m_imageRenderer has
 * and the casts depend on it, so setScale9Enabled replaces flag and renderer together.
 */
#include "engine/ui/ImageView.h"

#include "engine/2d/Sprite.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/RendererImage.h"
#include "engine/ui/Scale9Sprite.h"

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo imageViewType = registerClass<ImageView>("ImageView");

constexpr int kImageViewRendererZ = -1;
constexpr int kImageViewRendererTag = -1;

}  // namespace

ImageView* ImageView::create() {
    auto* view = new ImageView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

std::string ImageView::getDescription() const {
    return "ImageView";
}

bool ImageView::init() {
    if (!Widget::init()) {
        return false;
    }
    m_imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) {
        return false;
    }
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer() {
    m_imageRenderer = Sprite::create();
    addProtectedChild(m_imageRenderer, kImageViewRendererZ, kImageViewRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) {
        return;
    }
    m_textureFile = fileName;
    m_imageTexType = texType;
    if (loadRendererImage(m_imageRenderer, m_scale9Enabled, fileName, texType) && m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_imageRenderer)->setCapInsets(m_capInsets);
    }
    // Read after the load, so the size is that of the new image. The flips are then put back on
    // the renderer, and the fitting waits for the next adaptRenderers.
    m_imageTextureSize = m_imageRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(m_imageTextureSize);
    m_imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled == m_scale9Enabled) {
        return;
    }
    // Set before the new renderer is loaded, because loadTexture and the flip methods choose their
    // cast by this flag. The insets are set again at the end because loadTexture returns early
    // while no image name is stored.
    m_scale9Enabled = enabled;
    removeProtectedChild(m_imageRenderer);
    m_imageRenderer = createRenderer(enabled);
    loadTexture(m_textureFile, m_imageTexType);
    addProtectedChild(m_imageRenderer, kImageViewRendererZ, kImageViewRendererTag);
    switchNineSliceSizing(this, enabled, m_prevIgnoreSize);
    setCapInsets(m_capInsets);
}

void ImageView::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
    if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_imageRenderer)->setCapInsets(capInsets);
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    if (m_scale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    // A refused call returns before this line, so the remembered choice keeps its value.
    m_prevIgnoreSize = ignore;
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    m_imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (m_imageRendererAdaptDirty) {
        imageTextureScaleChangedWithSize();
        m_imageRendererAdaptDirty = false;
    }
}

void ImageView::imageTextureScaleChangedWithSize() {
    const Size size = m_contentSize;
    if (m_ignoreSize) {
        // A nine-slice renderer holds its flip in its scale, -1 when mirrored, so resetting the
        // scale to 1 would undo the flip. A plain sprite has a flip flag of its own.
        if (!m_scale9Enabled) {
            m_imageRenderer->setScale(1.0f);
        }
    } else if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_imageRenderer)->setPreferredSize(size);
    } else if (!scaleRendererToSize(m_imageRenderer, m_imageRenderer->getContentSize(), size)) {
        return;
    }
    // In a widget of 200 by 100 the renderer goes to (100, 50).
    m_imageRenderer->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

void ImageView::updateFlippedX() {
    if (m_scale9Enabled) {
        m_imageRenderer->setScaleX(m_flippedX ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(m_imageRenderer)->setFlippedX(m_flippedX);
    }
}

void ImageView::updateFlippedY() {
    if (m_scale9Enabled) {
        m_imageRenderer->setScaleY(m_flippedY ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(m_imageRenderer)->setFlippedY(m_flippedY);
    }
}

Widget* ImageView::createCloneInstance() {
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model) {
    auto* view = dynamic_cast<ImageView*>(model);
    if (view == nullptr) {
        return;
    }
    // Copied ahead of setScale9Enabled, which passes it on to switchNineSliceSizing.
    m_prevIgnoreSize = view->m_prevIgnoreSize;
    setScale9Enabled(view->m_scale9Enabled);
    loadTexture(view->m_textureFile, view->m_imageTexType);
    setCapInsets(view->m_capInsets);
}

}  // namespace lumo2d::ui
