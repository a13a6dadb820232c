/*
 * Plays by the clock: while playing, the playback time is m_position plus the clock time since
 * m_startedAt, and a repeating timer calls tick(), which takes the due frames from the decoder and
 * shows the newest. play() creates the decoder and timer when they are missing, pause() keeps
 * both, and stop() or the end of the media drops both and returns the position to zero.
 */
#include "platform/ui/MoviePlayerController.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace plat::media {
namespace {
constexpr double kMovieTickInterval = 0.01;
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(std::string url, MPMovieSourceType sourceType) {
    return std::make_shared<MoviePlayerController>(std::move(url), sourceType);
}

MoviePlayerController::MoviePlayerController(std::string url, MPMovieSourceType sourceType)
    : m_url(std::move(url)),
      m_sourceType(sourceType),
      m_view(ui::ImageView::create()),
      m_backgroundView(ui::View::create()) {
    m_view->setUserInteractionEnabled(true);
    m_view->setBackgroundColor(Color::blackColor());
    m_view->addSubview(m_backgroundView);
    // Passes the default mode on to the view, which the field's initial value does not reach by
    // itself.
    setScalingMode(m_scalingMode);
}

MoviePlayerController::~MoviePlayerController() {
    if (m_timer) {
        m_timer->invalidate();
    }
}

void MoviePlayerController::setScalingMode(MPMovieScalingMode mode) {
    m_scalingMode = mode;
    switch (mode) {
        case MPMovieScalingModeAspectFit:
            m_view->setContentMode(ui::ContentMode::ScaleAspectFit);
            break;
        case MPMovieScalingModeAspectFill:
            m_view->setContentMode(ui::ContentMode::ScaleAspectFill);
            break;
        case MPMovieScalingModeFill:
            m_view->setContentMode(ui::ContentMode::ScaleToFill);
            break;
        case MPMovieScalingModeNone:
            m_view->setContentMode(ui::ContentMode::Center);
            break;
    }
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/) {
    // A repeated call must stop here, or the full-screen frame would be saved as the windowed one.
    if (fullscreen == m_fullscreen) {
        return;
    }
    m_fullscreen = fullscreen;
    if (fullscreen) {
        m_windowedFrame = m_view->frame();
        if (auto window = m_view->window()) {
            m_view->setFrame(window->bounds());
        }
    } else {
        m_view->setFrame(m_windowedFrame);
    }
}

double MoviePlayerController::currentPlaybackTime() const {
    // Started at clock 100 from position 12, playback is at 15.5 when the clock reads 103.5.
    if (m_state == MPMoviePlaybackStatePlaying) {
        return m_position + (Clock::now() - m_startedAt);
    }
    return m_position;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    seconds = seconds < 0 ? 0 : seconds;
    m_position = seconds;
    // Time counts from the new position again. An existing decoder is replaced; without one,
    // play() will start from m_position.
    m_startedAt = Clock::now();
    if (m_decoder) {
        startDecoder();
    }
}

void MoviePlayerController::startDecoder() {
    m_decoder.reset();
    m_decoder = std::make_unique<MovieDecoder>(
        m_url, m_sourceType == MPMovieSourceTypeStreaming ? MovieDecoder::Source::Stream : MovieDecoder::Source::File,
        m_position);
}

bool MoviePlayerController::waitForFrames(double seconds) const {
    return !m_decoder || m_decoder->waitForFrames(seconds);
}

void MoviePlayerController::play() {
    if (m_state == MPMoviePlaybackStatePlaying) {
        return;
    }
    if (!m_decoder) {
        startDecoder();
    }
    m_startedAt = Clock::now();
    if (!m_timer) {
        // The timer's block holds the player weakly, so it does not keep it alive; the destructor
        // stops the timer.
        std::weak_ptr<MoviePlayerController> weak = weak_from_this();
        m_timer = Timer::scheduledTimer(kMovieTickInterval, true, [weak](Timer&) {
            if (auto self = weak.lock()) {
                self->tick();
            }
        });
    }
    setPlaybackState(MPMoviePlaybackStatePlaying);
    tick();
}

void MoviePlayerController::pause() {
    if (m_state != MPMoviePlaybackStatePlaying) {
        return;
    }
    // Must come before the state change, since elapsed time is added only while the state is
    // Playing.
    m_position = currentPlaybackTime();
    setPlaybackState(MPMoviePlaybackStatePaused);
}

void MoviePlayerController::stop() {
    if (m_state == MPMoviePlaybackStateStopped) {
        return;
    }
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_decoder.reset();
    m_position = 0;
    setPlaybackState(MPMoviePlaybackStateStopped);
    postFinished();
}

void MoviePlayerController::setPlaybackState(MPMoviePlaybackState state) {
    m_state = state;
    NotificationCenter::defaultCenter().post(MPMoviePlayerPlaybackStateDidChangeNotification, this);
}

void MoviePlayerController::postFinished() {
    NotificationCenter::defaultCenter().post(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MoviePlayerController::tick() {
    if (m_state != MPMoviePlaybackStatePlaying || !m_decoder) {
        return;
    }
    const double now = currentPlaybackTime();
    std::optional<MovieFrame> due;
    // At time 0.10 with frames at 0.00, 0.04, 0.08 and 0.12, the first three are removed, 0.08 is
    // shown and 0.12 stays queued.
    while (auto frame = m_decoder->front()) {
        if (frame->time > now) {
            break;
        }
        due = std::move(frame);
        m_decoder->popFront();
    }
    if (due) {
        m_view->setImage(due->image.get());
        m_shownUntil = due->time + due->duration;
    }
    // The last frame keeps its full duration: one at 9.96 lasting 0.04 holds the end back until
    // 10.0. A failed decoder ends playback without that wait.
    if (m_decoder->ended() && !m_decoder->front() && (m_decoder->failed() || now >= m_shownUntil)) {
        finishPlayback();
    }
}

void MoviePlayerController::finishPlayback() {
    // An observer may release the last outside reference during the posts; this one keeps the
    // player alive to the end of the method.
    auto keep = shared_from_this();
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_decoder.reset();
    m_position = 0;
    m_shownUntil = 0;
    // The state is still Playing here, so play() called by an observer of this post returns
    // without effect.
    postFinished();
    setPlaybackState(MPMoviePlaybackStateStopped);
}

}  // namespace plat::media
