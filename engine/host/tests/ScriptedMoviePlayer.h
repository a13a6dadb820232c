#pragma once
// A movie player that decodes nothing: play, pause and stop only change the state, and a test may
// post any state or the end of playback.

#include "platform/ui/MoviePlayerController.h"

#include <string>

namespace lumo2d::ui::testing {

class ScriptedMoviePlayer : public plat::media::MoviePlayerController {
public:
    ScriptedMoviePlayer(std::string url, plat::media::MPMovieSourceType type)
        : MoviePlayerController(std::move(url), type) {}

    void play() override { post(plat::media::MPMoviePlaybackStatePlaying); }
    void pause() override { post(plat::media::MPMoviePlaybackStatePaused); }
    void stop() override {
        post(plat::media::MPMoviePlaybackStateStopped);
        postFinished();
    }
    void post(plat::media::MPMoviePlaybackState state) { setPlaybackState(state); }
    void finish() { postFinished(); }
};

}  // namespace lumo2d::ui::testing
