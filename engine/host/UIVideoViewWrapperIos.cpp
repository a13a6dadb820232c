/*
 * Plays a movie in a native player laid over the engine's view and turns the player's
 * notifications into numbered events for the owner. setURL builds the player, sets up its view,
 * puts it on the host view and registers two observers; dropPlayer undoes this before another URL
 * is loaded and on destruction. The frame and the aspect mode are remembered here even while there
 * is no player: setURL applies the mode, play applies the frame.
 */
#include "engine/host/UIVideoViewWrapperIos.h"

#include "engine/host/EngineViews.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"

#include <filesystem>

namespace lumo2d::ui {
namespace {

// Made on first use, so it does not depend on the order in which statics are initialised. While it
// is empty, setURL falls back to MoviePlayerController::create.
UIVideoViewWrapperIos::PlayerMaker& videoPlayerMaker() {
    static UIVideoViewWrapperIos::PlayerMaker maker;
    return maker;
}

}  // namespace

void UIVideoViewWrapperIos::setPlayerMaker(PlayerMaker maker) {
    videoPlayerMaker() = std::move(maker);
}

std::unique_ptr<UIVideoViewWrapperIos> UIVideoViewWrapperIos::init(experimental::ui::VideoPlayer* owner) {
    return std::make_unique<UIVideoViewWrapperIos>(owner);
}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    if (m_moviePlayer) {
        dropPlayer();
        m_videoPlayer = nullptr;
    }
}

// Needs a player: callers check m_moviePlayer first. The observers go before stop, so the owner
// gets no stopped event for a player being replaced or destroyed. The member is emptied before
// stop too, so a call that comes back in meanwhile finds no player.
void UIVideoViewWrapperIos::dropPlayer() {
    auto& center = plat::NotificationCenter::defaultCenter();
    center.removeObserver(m_finishedToken);
    center.removeObserver(m_stateToken);
    auto player = std::move(m_moviePlayer);
    m_moviePlayer.reset();
    player->stop();
    player->view()->removeFromSuperview();
}

void UIVideoViewWrapperIos::setURL(int source, const std::string& url) {
    using namespace plat::media;
    if (m_moviePlayer) {
        dropPlayer();
    }
    const bool stream = source == 1;
    const std::string target = stream ? url : fullPathFromRelativePath(url);
    const MPMovieSourceType type = stream ? MPMovieSourceTypeStreaming : MPMovieSourceTypeFile;
    auto& maker = videoPlayerMaker();
    m_moviePlayer = maker ? maker(target, type) : MoviePlayerController::create(target, type);

    m_moviePlayer->setAllowsAirPlay(false);
    m_moviePlayer->setControlStyle(MPMovieControlStyleEmbedded);
    auto view = m_moviePlayer->view();
    view->setUserInteractionEnabled(true);
    m_moviePlayer->backgroundView()->setBackgroundColor(plat::Color::clearColor());
    view->setBackgroundColor(plat::Color::clearColor());
    // Clear backgrounds let the view beneath show wherever the movie does not reach, such as the
    // bars left by aspect fit. This covers the direct subviews that exist at this point.
    for (const auto& subview : view->subviews()) {
        subview->setBackgroundColor(plat::Color::clearColor());
    }
    m_moviePlayer->setScalingMode(m_keepRatioEnabled ? MPMovieScalingModeAspectFit : MPMovieScalingModeFill);

    if (LMEAGLView* eaglView = engineEAGLView()) {
        engineHostView(*eaglView)->addSubview(view);
    }

    auto& center = plat::NotificationCenter::defaultCenter();
    // Passing the player's address limits both observers to this player's notifications. The
    // handlers capture a plain this, so the tokens must be removed before the object goes away,
    // which dropPlayer does.
    const void* player = m_moviePlayer.get();
    m_finishedToken = center.addObserver(MPMoviePlayerPlaybackDidFinishNotification, player,
                                         [this](const plat::Notification& note) { videoFinished(note); });
    m_stateToken = center.addObserver(MPMoviePlayerPlaybackStateDidChangeNotification, player,
                                      [this](const plat::Notification&) { playStateChange(); });
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    // Kept even without a player, for play to apply later.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (m_moviePlayer) {
        m_moviePlayer->view()->setFrame(plat::ui::Rect(left, top, width, height));
    }
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (m_moviePlayer) {
        m_moviePlayer->setFullscreen(enabled, true);
    }
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const {
    return m_moviePlayer && m_moviePlayer->isFullscreen();
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    m_keepRatioEnabled = enabled;
    if (m_moviePlayer) {
        m_moviePlayer->setScalingMode(enabled ? plat::media::MPMovieScalingModeAspectFit
                                              : plat::media::MPMovieScalingModeFill);
    }
}

void UIVideoViewWrapperIos::setVisible(bool hidden) {
    if (m_moviePlayer) {
        m_moviePlayer->view()->setHidden(hidden);
    }
}

void UIVideoViewWrapperIos::play() {
    if (m_moviePlayer) {
        // setURL does not place the view, so a frame given before the player existed takes effect
        // here.
        m_moviePlayer->view()->setFrame(plat::ui::Rect(m_left, m_top, m_width, m_height));
        m_moviePlayer->play();
    }
}

void UIVideoViewWrapperIos::pause() {
    if (m_moviePlayer) {
        m_moviePlayer->pause();
    }
}

void UIVideoViewWrapperIos::resume() {
    // Only a paused player is started again; one that was stopped stays stopped.
    if (m_moviePlayer && m_moviePlayer->playbackState() == plat::media::MPMoviePlaybackStatePaused) {
        m_moviePlayer->play();
    }
}

void UIVideoViewWrapperIos::stop() {
    if (m_moviePlayer) {
        m_moviePlayer->stop();
    }
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (m_moviePlayer) {
        m_moviePlayer->setCurrentPlaybackTime(seconds);
    }
}

void UIVideoViewWrapperIos::videoFinished(const plat::Notification& /*notification*/) {
    // Completion (3) is sent only if the player is not already in the stopped state, so a finish
    // notification that arrives in that state adds nothing to the stopped event (2) from
    // playStateChange.
    if (m_videoPlayer && m_moviePlayer && m_moviePlayer->playbackState() != plat::media::MPMoviePlaybackStateStopped) {
        m_videoPlayer->onVideoEvent(3);
    }
}

void UIVideoViewWrapperIos::playStateChange() {
    if (!m_videoPlayer || !m_moviePlayer) {
        return;
    }
    // The state is read when the notification arrives, not taken from it. States other than these
    // three send no event.
    switch (m_moviePlayer->playbackState()) {
        case plat::media::MPMoviePlaybackStateStopped:
            m_videoPlayer->onVideoEvent(2);
            break;
        case plat::media::MPMoviePlaybackStatePlaying:
            m_videoPlayer->onVideoEvent(0);
            break;
        case plat::media::MPMoviePlaybackStatePaused:
            m_videoPlayer->onVideoEvent(1);
            break;
        default:
            break;
    }
}

std::string UIVideoViewWrapperIos::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    const std::filesystem::path relative(path);
    // For "video/intro.mp4" this asks for "intro.mp4" in directory "video"; the extension stays in
    // the name, so the type is left empty. If the bundle has no such file the path is returned
    // unchanged.
    auto found =
        plat::Bundle::main().pathForResource(relative.filename().string(), "", relative.parent_path().string());
    return found ? found->string() : path;
}

}  // namespace lumo2d::ui
