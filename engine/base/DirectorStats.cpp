/*
 * Builds three text labels over one shared sheet texture and refreshes them with frame timing and
 * renderer counts. createStatsLabel must succeed before showStats has something to draw; until
 * then showStats only counts frames and time. The last shown counts live in file-level variables,
 * so they are shared by the whole process and not held per director. calculateMPF supplies the
 * seconds per frame that showStats prints beside the rate.
 */
#include "engine/2d/LabelAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/FpsImages.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

// The statistics display: three labels cut from the built-in character sheet.

namespace lumo2d {

namespace {

const char* const kStatsSheetKey = "/lm_fps_images";

// What the batch and vertex labels show now.
uint64_t s_prevCalls = 0;
uint64_t s_prevVerts = 0;

const unsigned char* s_sheet = nullptr;  // a test's sheet in place of the built-in one
size_t s_sheetLength = 0;

// Takes the pointer by reference so that the director's member itself becomes null, which is what
// showStats and createStatsLabel test.
void releaseLabel(LabelAtlas*& label) {
    if (label != nullptr) {
        label->release();
        label = nullptr;
    }
}

// The caller receives one retained reference and gives it back through releaseLabel.
LabelAtlas* makeLabel(const std::string& text, Texture2D* texture, float scale) {
    LabelAtlas* label = LabelAtlas::create();
    label->retain();
    label->setIgnoreContentScaleFactor(true);
    label->initWithString(text, texture, 12, 32, '.');
    // Undoes the content scale: a factor of 2 draws the label at 0.5.
    label->setScale(1 / scale);
    return label;
}

}  // namespace

// Keeps the pointer without copying, so the bytes must stay valid while they are set. Labels
// already made don't change until createStatsLabel runs again.
void Director::setStatsSheetForTesting(const unsigned char* bytes, size_t length) {
    s_sheet = bytes;
    s_sheetLength = length;
}

// Calling it again rebuilds the labels. If the sheet gives no texture, the three pointers stay
// null. They are set and released together here, so testing the first one is enough.
void Director::createStatsLabel() {
    if (m_FPSLabel != nullptr) {
        releaseLabel(m_FPSLabel);
        releaseLabel(m_drawnBatchesLabel);
        releaseLabel(m_drawnVerticesLabel);
        m_textureCache->removeTextureForKey(kStatsSheetKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // This default is shared by the whole engine, so both exits below must put it back.
    const Texture2D::PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto* image = new Image();
    const bool decoded = s_sheet != nullptr
                             ? image->initWithImageData(s_sheet, static_cast<int64_t>(s_sheetLength))
                             : image->initWithImageData(lm_fps_images_png, static_cast<int64_t>(lm_fps_images_len));
    Texture2D* texture = decoded ? m_textureCache->addImage(image, kStatsSheetKey) : nullptr;
    image->release();
    if (texture == nullptr) {
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }

    // New labels show zeros: the counts they are compared with start again from zero.
    s_prevCalls = 0;
    s_prevVerts = 0;
    m_FPSLabel = makeLabel("00.0", texture, m_contentScaleFactor);
    m_drawnBatchesLabel = makeLabel("000", texture, m_contentScaleFactor);
    m_drawnVerticesLabel = makeLabel("00000", texture, m_contentScaleFactor);
    Texture2D::setDefaultAlphaPixelFormat(currentFormat);

    // Row height, cut to a whole number: factor 1 gives 22, factor 4 gives 5 from 5.5. The rows
    // then sit at 0, 1 and 2 heights above the visible origin.
    const auto height = static_cast<float>(static_cast<int>(22 / m_contentScaleFactor));
    const Vec2 origin = m_openGLView != nullptr ? m_openGLView->getVisibleOrigin() : Vec2::ZERO;
    m_drawnVerticesLabel->setPosition(Vec2(origin.x, origin.y + height * 2));
    m_drawnBatchesLabel->setPosition(Vec2(origin.x, origin.y + height));
    m_FPSLabel->setPosition(origin);
}

void Director::showStats() {
    m_frames++;
    m_accumDt += m_deltaTime;
    if (!m_displayStats || m_FPSLabel == nullptr || m_drawnBatchesLabel == nullptr || m_drawnVerticesLabel == nullptr) {
        return;
    }
    // Averages over more than a tenth of a second, which steadies the number and rules out
    // dividing by zero. Frames of 0.03 s pass the limit at the fourth: 4 / 0.12 shows 33.3.
    if (m_accumDt > 0.1f) {
        m_frameRate = static_cast<float>(m_frames) / m_accumDt;
        m_frames = 0;
        m_accumDt = 0;
        m_FPSLabel->setString(formatString("%.1f / %.3f", m_frameRate, m_secondsPerFrame));
    }
    const auto currentCalls = static_cast<uint64_t>(m_renderer->getDrawnBatches());
    const auto currentVerts = static_cast<uint64_t>(m_renderer->getDrawnVertices());
    // Text is rebuilt only when the count changes. A new label therefore keeps its plain "000"
    // until the first count other than zero.
    if (currentCalls != s_prevCalls) {
        m_drawnBatchesLabel->setString(formatString("GL calls:%6lu", static_cast<unsigned long>(currentCalls)));
        s_prevCalls = currentCalls;
    }
    if (currentVerts != s_prevVerts) {
        m_drawnVerticesLabel->setString(formatString("GL verts:%6lu", static_cast<unsigned long>(currentVerts)));
        s_prevVerts = currentVerts;
    }
    m_drawnVerticesLabel->visit(m_renderer, Mat4::IDENTITY, 0);
    m_drawnBatchesLabel->visit(m_renderer, Mat4::IDENTITY, 0);
    m_FPSLabel->visit(m_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    TimeRecord now;
    if (!readClock(&now)) {
        return;
    }
    // Subtracting as integers first keeps the precision a float of the full clock value would
    // lose. The microsecond part may be negative: from 10 s 900000 to 11 s 100000 is 1 - 0.8 = 0.2
    // s.
    m_secondsPerFrame = static_cast<float>(now.seconds - m_lastUpdate->seconds) +
                        static_cast<float>(now.microseconds - m_lastUpdate->microseconds) / 1000000.0f;
}

}  // namespace lumo2d
