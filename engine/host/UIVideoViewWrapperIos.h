#pragma once
// The native half of an engine video view: a movie player whose view lies over the engine's view,
// playing a bundle file or a network stream, and telling the owner when playback plays, pauses,
// stops and completes. Every call before setURL does nothing. The owner is not owned and outlives
// this object.

#include "engine/host/VideoPlayer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/MoviePlayerController.h"

#include <functional>
#include <memory>
#include <string>

namespace lumo2d::ui {

class UIVideoViewWrapperIos {
public:
    // Makes the player for a URL (a path for a file); tests put a scripted player in its place.
    using PlayerMaker = std::function<std::shared_ptr<plat::media::MoviePlayerController>(
        const std::string& url, plat::media::MPMovieSourceType sourceType)>;
    static void setPlayerMaker(PlayerMaker maker);

    static std::unique_ptr<UIVideoViewWrapperIos> init(experimental::ui::VideoPlayer* owner);
    explicit UIVideoViewWrapperIos(experimental::ui::VideoPlayer* owner) : m_videoPlayer(owner) {}
    // Stops the player, takes its view off screen and stops listening.
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    // source 1: a stream URL; anything else: a path, relative ones looked up in the bundle.
    void setURL(int source, const std::string& url);
    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void setKeepRatioEnabled(bool enabled);
    // true hides the view.
    void setVisible(bool hidden);
    void play();
    void pause();
    void resume();
    void stop();
    void seekTo(float seconds);
    void videoFinished(const plat::Notification& notification);
    void playStateChange();

    // An absolute path as it is; else the bundle's file of that name in that directory, when there.
    static std::string fullPathFromRelativePath(const std::string& path);

    const std::shared_ptr<plat::media::MoviePlayerController>& moviePlayer() const { return m_moviePlayer; }
    void setMoviePlayer(std::shared_ptr<plat::media::MoviePlayerController> player) {
        m_moviePlayer = std::move(player);
    }

private:
    void dropPlayer();

    experimental::ui::VideoPlayer* m_videoPlayer = nullptr;
    bool m_keepRatioEnabled = false;
    int m_left = 0;
    int m_width = 0;
    int m_top = 0;
    int m_height = 0;
    std::shared_ptr<plat::media::MoviePlayerController> m_moviePlayer;
    plat::NotificationCenter::ObserverToken m_finishedToken{};
    plat::NotificationCenter::ObserverToken m_stateToken{};
};

}  // namespace lumo2d::ui
