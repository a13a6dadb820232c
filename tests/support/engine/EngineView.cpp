/*
 * Builds a headless view, wraps it for the engine and installs it in the shared director, which
 * then moves only when run() or tick() calls its main loop. Pixel reads all come down to region(),
 * which asks the view's renderer. Gestures skip the director and go straight to the EAGL view.
 */
#include "tests/support/engine/EngineView.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewProtocol.h"

#include <malloc.h>

#include <algorithm>
#include <stdexcept>

namespace support {

namespace {

// llvmpipe runs 2-4 times slower with glibc's default trimming.
void tuneMalloc() {
    // The static's initialiser runs once per process, however many views are made, because mallopt
    // settings are process-wide.
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)tuned;
}

}  // namespace

EngineView::EngineView(int width, int height, Options options) : m_width(width), m_height(height) {
    tuneMalloc();
    if (options.manualClock) {
        m_clock.emplace();
    }
    lumo2d::GLViewProtocol::resetTouchesForTesting();
    m_eaglView =
        lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                                          lumo2d::kEAGLColorFormatRGBA8, options.depthFormat);
    if (m_eaglView == nullptr) {
        throw std::runtime_error("no headless engine view");
    }
    m_eaglView->layoutSubviews();
    m_glView = lumo2d::GLView::createWithEAGLView(m_eaglView);
    m_director = lumo2d::Director::getInstance();
    m_director->setOpenGLView(m_glView);
}

// This body runs before the members are destroyed, so the director's last loop still has the
// manual clock. The null check covers a director that is already gone.
EngineView::~EngineView() {
    if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
        director->end();
        director->mainLoop();
    }
    lumo2d::GLViewProtocol::resetTouchesForTesting();
}

void EngineView::run(lumo2d::Scene* scene) {
    m_director->runWithScene(scene);
    m_director->mainLoop();
}

void EngineView::tick(double seconds) {
    // On the real clock there is nothing to advance, and `seconds` is ignored.
    if (m_clock) {
        m_clock->advance(seconds);
    }
    m_director->mainLoop();
}

void EngineView::finish() const {
    m_eaglView->renderer()->context()->renderTarget().glFinish();
}

std::array<uint8_t, 4> EngineView::pixel(int x, int y) const {
    const std::vector<uint8_t> rgba = region(x, y, 1, 1);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::vector<uint8_t> EngineView::region(int x, int y, int width, int height) const {
    return m_eaglView->renderer()->readPixels(x, y, width, height);
}

plat::Image EngineView::frame() const {
    const std::vector<uint8_t> rows = region(0, 0, m_width, m_height);
    const size_t stride = size_t(m_width) * 4;
    std::vector<uint8_t> topFirst(rows.size());
    // Rows come bottom first and are copied whole into the mirrored place. In a 4 x 3 view the
    // stride is 16 bytes, so row 0 lands at byte 32 and row 2 at byte 0.
    for (int y = 0; y < m_height; ++y) {
        std::copy_n(rows.begin() + std::ptrdiff_t(y * stride), stride,
                    topFirst.begin() + std::ptrdiff_t((m_height - 1 - y) * stride));
    }
    return plat::Image::fromPixels(m_width, m_height, topFirst.data(), stride, plat::Image::PixelFormat::RGBA,
                                   plat::Image::AlphaMode::Straight);
}

void EngineView::tap(lumo2d::Vec2 at) {
    // Each gesture takes a new finger number and keeps it from begin to end, so its calls belong
    // to one touch and are not mixed up with an earlier gesture's.
    const intptr_t finger = m_nextFinger++;
    m_eaglView->touchesBegan({{finger, at.x, at.y}});
    m_eaglView->touchesEnded({{finger, at.x, at.y}});
}

void EngineView::drag(lumo2d::Vec2 from, lumo2d::Vec2 to) {
    const intptr_t finger = m_nextFinger++;
    m_eaglView->touchesBegan({{finger, from.x, from.y}});
    m_eaglView->touchesMoved({{finger, to.x, to.y}});
    m_eaglView->touchesEnded({{finger, to.x, to.y}});
}

}  // namespace support
