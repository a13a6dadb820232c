/*
 * Chooses the image a view shows, from the clock while it animates, and loads bundle images by
 * name through a shared cache. No frame counter is kept: animationStep divides the time since
 * startAnimating by the length of a step, and displayedImage picks the image from that. Redraws
 * form a chain: a drawing calls wasDrawn, which sets a timer, which asks for the next drawing. The
 * chain ends once isAnimating answers false, which after the last repeat happens by time alone,
 * with m_animating still set.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Create.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace plat::ui {

namespace {

// Counted in steps by animationStep and in seconds by isAnimating.
constexpr double kStepTolerance = 1e-9;

}  // namespace

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<const Image> image) {
    return ui::create<ImageView>(std::move(image));
}

// The base class is built before m_image, so the size is read before the pointer is moved away.
ImageView::ImageView(std::shared_ptr<const Image> image)
    : View(image ? Rect({}, image->size()) : Rect()), m_image(std::move(image)) {}

void ImageView::init() {
    View::init();
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
    m_contentMode = mode;
    setNeedsDisplay();
}

// With no duration set, 15 images take half a second.
double ImageView::passDuration() const {
    return m_animationDuration > 0 ? m_animationDuration : m_animationImages.size() / 30.0;
}

ImageView::~ImageView() {
    endAnimationTimer();
}

void ImageView::startAnimating() {
    if (m_animationImages.empty()) {
        return;
    }
    m_animating = true;
    m_animationStart = Clock::now();
    // The old timer was aimed at a change counted from the former start, and while it stood
    // wasDrawn would set no new one.
    endAnimationTimer();
    setNeedsDisplay();
}

void ImageView::wasDrawn() {
    // Trees drawn off the main thread are in no window.
    if (m_animationTimer || !isAnimating() || !RunLoop::isMainThread()) {
        return;
    }
    const double step = passDuration() / double(m_animationImages.size());
    if (step <= 0) {
        return;
    }
    const double now = Clock::now();
    // With four images in 2 s a step is 0.5 s: drawn 0.6 s after the start, the view is on step 1,
    // and the next change is due at 1.0, in 0.4 s.
    double next = m_animationStart + double(animationStep(now) + 1) * step;
    if (m_repeatCount > 0) {
        // The last timer falls no later than the end of the last pass, so the view is drawn once
        // more and goes back to its still image.
        next = std::min(next, m_animationStart + passDuration() * double(m_repeatCount));
    }
    m_animationTimer = Timer::scheduledTimer(std::max(0.0, next - now), false, [weak = weak_from_this()](Timer&) {
        if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) {
            // Cleared first, as wasDrawn sets no timer while one is held.
            self->m_animationTimer.reset();
            self->setNeedsDisplay();
        }
    });
}

// A quotient of 2.9999999999 counts as step 3.
long ImageView::animationStep(double now) const {
    const double step = passDuration() / double(m_animationImages.size());
    // Steps of virtual time add up with rounding errors: a change falls due at its time, not after.
    return static_cast<long>(std::floor((now - m_animationStart) / step + kStepTolerance));
}

void ImageView::stopAnimating() {
    m_animating = false;
    endAnimationTimer();
    setNeedsDisplay();
}

void ImageView::endAnimationTimer() {
    if (m_animationTimer) {
        m_animationTimer->invalidate();
        m_animationTimer.reset();
    }
}

bool ImageView::isAnimating() const {
    return m_animating && (m_repeatCount <= 0 ||
                           Clock::now() - m_animationStart < passDuration() * double(m_repeatCount) - kStepTolerance);
}

void ImageView::setCapInsets(std::optional<EdgeInsets> insets) {
    m_capInsets = std::move(insets);
    setNeedsDisplay();
}

std::shared_ptr<const Image> ImageView::displayedImage() const {
    if (isAnimating() && passDuration() > 0) {
        // Steps run on across passes and the remainder wraps them: with four images, step 6 shows
        // index 2. A clock set back before the start gives the first image.
        const long step = std::max(0L, animationStep(Clock::now()));
        return m_animationImages[static_cast<size_t>(step) % m_animationImages.size()];
    }
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

namespace {

std::mutex& cacheLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::shared_ptr<const Image>>& cache() {
    static std::map<std::string, std::shared_ptr<const Image>> images;
    return images;
}

// Any name with two dots in a row is refused, even inside a file name. The extension is what
// follows the last dot; a dot at the very start does not count as one.
std::shared_ptr<const Image> load(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        return nullptr;
    }
    auto dot = name.rfind('.');
    std::vector<std::pair<std::string, std::string>> tries;
    if (dot != std::string::npos && dot > 0) {
        tries.push_back({name.substr(0, dot), name.substr(dot + 1)});
    } else {
        tries = {{name, "png"}, {name, "jpg"}};
    }
    for (const auto& [base, type] : tries) {
        auto path = Bundle::main().pathForResource(base, type);
        if (!path) {
            continue;
        }
        auto bytes = files::readFile(*path);
        // A file that cannot be read or decoded does not end the search: a broken png can still
        // give way to a jpg.
        if (auto image = bytes ? decodeImage(*bytes) : std::nullopt) {
            return std::make_shared<const Image>(std::move(*image));
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const Image> imageNamed(const std::string& name) {
    // Held while loading too, so threads asking for the same name decode it once and the others
    // wait.
    std::lock_guard guard(cacheLock());
    auto found = cache().find(name);
    if (found != cache().end()) {
        return found->second;
    }
    auto image = load(name);
    // A failure is not kept, so the next call tries again.
    if (image) {
        cache()[name] = image;
    }
    return image;
}

// Images already handed out live on with their holders.
void clearImageCacheForTesting() {
    std::lock_guard guard(cacheLock());
    cache().clear();
}

}  // namespace plat::ui
