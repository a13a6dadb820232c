#pragma once
// A movie player: decodes a file or a stream (MovieDecoder) and shows each frame in its view at
// the frame's time on plat::Clock, from a timer of the main run loop. No sound. State changes and
// the end of playback are posted through the default notification centre with the player as
// object. At the end of the media it posts did-finish while still playing, then stops and posts
// the state change; stop() posts the state change, then did-finish. Lives on the main thread.

#include "platform/core/Timer.h"
#include "platform/media/MovieDecoder.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

namespace plat::media {

inline const std::string MPMoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline const std::string MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";

enum MPMovieSourceType { MPMovieSourceTypeUnknown = 0, MPMovieSourceTypeFile = 1, MPMovieSourceTypeStreaming = 2 };
enum MPMovieControlStyle {
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2
};
enum MPMovieScalingMode {
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3
};
enum MPMoviePlaybackState {
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
    MPMoviePlaybackStateInterrupted = 3,
    MPMoviePlaybackStateSeekingForward = 4,
    MPMoviePlaybackStateSeekingBackward = 5
};

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    // `url` is a path for a file, a URL for a stream.
    static std::shared_ptr<MoviePlayerController> create(std::string url, MPMovieSourceType sourceType);
    MoviePlayerController(std::string url, MPMovieSourceType sourceType);
    virtual ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& contentURL() const { return m_url; }
    MPMovieSourceType movieSourceType() const { return m_sourceType; }
    // Shows the current frame in its bounds by the scaling mode.
    std::shared_ptr<ui::ImageView> view() const { return m_view; }
    std::shared_ptr<ui::View> backgroundView() const { return m_backgroundView; }

    MPMovieControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(MPMovieControlStyle style) { m_controlStyle = style; }
    bool allowsAirPlay() const { return m_allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { m_allowsAirPlay = allows; }
    MPMovieScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(MPMovieScalingMode mode);
    bool isFullscreen() const { return m_fullscreen; }
    // Full screen, the view takes its window's bounds; back, it takes its frame again.
    void setFullscreen(bool fullscreen, bool animated);

    virtual void play();
    virtual void pause();
    virtual void stop();
    virtual MPMoviePlaybackState playbackState() const { return m_state; }
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);

    // Waits up to `seconds` of real time until the decoder's queue is full or it ended; true
    // without a decoder.
    bool waitForFrames(double seconds) const;

protected:
    void setPlaybackState(MPMoviePlaybackState state);
    void postFinished();

private:
    // A fresh decoder from the current position.
    void startDecoder();
    void tick();
    void finishPlayback();

    std::string m_url;
    MPMovieSourceType m_sourceType;
    std::shared_ptr<ui::ImageView> m_view;
    std::shared_ptr<ui::View> m_backgroundView;
    MPMovieControlStyle m_controlStyle = MPMovieControlStyleEmbedded;
    bool m_allowsAirPlay = true;
    MPMovieScalingMode m_scalingMode = MPMovieScalingModeAspectFit;
    bool m_fullscreen = false;
    ui::Rect m_windowedFrame;
    MPMoviePlaybackState m_state = MPMoviePlaybackStateStopped;

    std::unique_ptr<MovieDecoder> m_decoder;
    std::shared_ptr<Timer> m_timer;
    double m_position = 0;    // playback time when last paused or started
    double m_startedAt = 0;   // clock time when playback last started
    double m_shownUntil = 0;  // playback time the frame on screen lasts until
};

}  // namespace plat::media
