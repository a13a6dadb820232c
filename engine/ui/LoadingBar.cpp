/*
 * Keeps one renderer in step with an image, a length and a percent. Loading an image records its
 * full size and then runs barRendererScaleChangedWithSize, which sets m_totalLength; setPercent
 * turns a share of that length into what is drawn. m_scale9Enabled tells which class the renderer
 * is, and the casts rely on it.
 */
#include "engine/ui/LoadingBar.h"

#include "engine/2d/Sprite.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/RendererImage.h"
#include "engine/ui/Scale9Sprite.h"

namespace lumo2d::ui {

namespace {

const ObjectFactory::TInfo loadingBarType = registerClass<LoadingBar>("LoadingBar");

constexpr int kLoadingBarRendererZ = -1;
constexpr int kLoadingBarRendererTag = -1;

}  // namespace

LoadingBar* LoadingBar::create() {
    auto* bar = new LoadingBar();
    if (bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

std::string LoadingBar::getDescription() const {
    return "LoadingBar";
}

void LoadingBar::initRenderer() {
    m_barRenderer = Sprite::create();
    addProtectedChild(m_barRenderer, kLoadingBarRendererZ, kLoadingBarRendererTag);
    m_barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    if (texture.empty()) {
        return;
    }
    m_renderBarTexType = texType;
    m_textureFile = texture;
    if (loadRendererImage(m_barRenderer, m_scale9Enabled, texture, texType) && m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_barRenderer)->setCapInsets(m_capInsets);
    }
    // Recorded before any percent narrows the sprite, because setPercent cuts its share from the
    // full image width.
    m_barRendererTextureSize = m_barRenderer->getContentSize();
    applyDirection();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(m_barRendererTextureSize);
}

void LoadingBar::applyDirection() {
    // Any other direction value leaves the renderer as it was.
    if (m_direction != 0 && m_direction != 1) {
        return;
    }
    const bool right = m_direction == 1;
    m_barRenderer->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, 0.5f));
    if (!m_scale9Enabled) {
        static_cast<Sprite*>(m_barRenderer)->setFlippedX(right);
    }
}

void LoadingBar::setDirection(int direction) {
    if (direction == m_direction) {
        return;
    }
    m_direction = direction;
    applyDirection();
}

void LoadingBar::setPercent(float percent) {
    if (percent < 0.0f || percent > 100.0f || m_totalLength <= 0.0f) {
        return;
    }
    m_percent = percent;
    const float share = percent / 100.0f;
    if (m_scale9Enabled) {
        // At 40 percent of a length of 200 the image is 80 wide.
        static_cast<extension::Scale9Sprite*>(m_barRenderer)
            ->setPreferredSize(Size(share * m_totalLength, m_contentSize.height));
    } else {
        showImageShare(static_cast<Sprite*>(m_barRenderer), m_barRendererTextureSize.width, share);
    }
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == m_scale9Enabled) {
        return;
    }
    // The flag must change together with the renderer, since the casts go by it.
    m_scale9Enabled = enabled;
    removeProtectedChild(m_barRenderer);
    m_barRenderer = createRenderer(enabled);
    // The new renderer has no image yet, so the stored one is loaded again; without a stored name
    // this does nothing.
    loadTexture(m_textureFile, m_renderBarTexType);
    addProtectedChild(m_barRenderer, kLoadingBarRendererZ, kLoadingBarRendererTag);
    switchNineSliceSizing(this, enabled, m_prevIgnoreSize);
    setCapInsets(m_capInsets);
    // Comes last because the new renderer does not show the stored share yet.
    setPercent(m_percent);
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
    if (m_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(m_barRenderer)->setCapInsets(capInsets);
    }
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    // Refused so that a nine-slice bar keeps its set size; m_prevIgnoreSize is left alone too.
    if (m_scale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    m_prevIgnoreSize = ignore;
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    m_barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
    if (m_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        m_barRendererAdaptDirty = false;
    }
}

void LoadingBar::barRendererScaleChangedWithSize() {
    const Size size = m_contentSize;
    if (m_ignoreSize) {
        // A nine-slice bar that ignores its size keeps the length it had.
        if (!m_scale9Enabled) {
            m_totalLength = m_barRendererTextureSize.width;
            m_barRenderer->setScale(1.0f);
        }
    } else {
        m_totalLength = size.width;
        if (m_scale9Enabled) {
            // The share is applied again here, as a new length alone would leave the old fill
            // width.
            static_cast<extension::Scale9Sprite*>(m_barRenderer)
                ->setPreferredSize(Size(m_percent / 100.0f * m_totalLength, size.height));
        } else if (!scaleRendererToSize(m_barRenderer, m_barRendererTextureSize, size)) {
            return;
        }
    }
    if (m_direction == 0) {
        m_barRenderer->setPosition(Vec2(0.0f, size.height / 2.0f));
    } else if (m_direction == 1) {
        // The renderer is anchored at its right edge for this direction, so it is pinned to the
        // bar's far end and grows leftwards.
        m_barRenderer->setPosition(Vec2(m_totalLength, size.height / 2.0f));
    }
}

Widget* LoadingBar::createCloneInstance() {
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (bar == nullptr) {
        return;
    }
    // Set first, because setScale9Enabled passes it to switchNineSliceSizing.
    m_prevIgnoreSize = bar->m_prevIgnoreSize;
    setScale9Enabled(bar->m_scale9Enabled);
    loadTexture(bar->m_textureFile, bar->m_renderBarTexType);
    setCapInsets(bar->m_capInsets);
    // Follows the image load, which can give the bar its length; with no length the percent would
    // be refused.
    setPercent(bar->m_percent);
    setDirection(bar->m_direction);
}

}  // namespace lumo2d::ui
