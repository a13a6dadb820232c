#pragma once
// The game's controller: what the engine and the screens ask of the handset (its name and
// country, the idle timer, the accelerometer, music, the busy indicator) and the calls that go to
// the view presenting the game. Without a view (the engine started the game alone) the view's
// calls do nothing. The engine holds the one instance and deletes it.

#include "game3d/core/CGameController.h"

#include <cstdint>
#include <memory>
#include <string>

class IGameView;
class TextureDescription;

class CDiceController : public CGameController {
public:
    explicit CDiceController(IGameView* view) : m_pViewController(view) {}

    // True for 1, 3 and 4.
    bool IsActionAvailable(int action) override;
    std::string GetDeviceName() override;
    std::string GetCountryCode() override;
    void SetIdleTimer(bool allowSleep) override;
    void SetResourceOption(int option) override;
    bool IsEnabled() override { return true; }
    // Draws one frame of the 2D engine.
    void OnDirectorEvent() override;
    void GetAcceleration(float* x, float* y, float* z, bool live) override;
    void EnableAccelerometer(bool on) override;

    void OccupyTV(bool occupy);
    void DismissGameView();
    // Turns the bottom-up frame the table was read into top row first, in place, and sends it to
    // the view as an opaque picture (the fourth byte is not alpha). The frame is then in flight
    // until the TV has taken it.
    void SendFrame(TextureDescription& frame);
    // Whether the TV can take a frame now: none in flight, or the last one sent kFrameTakenSeconds
    // ago (a transmitter replaced or stopped meanwhile never says). The frame loop is woken when
    // the one in flight is taken.
    bool CanSendFrame() const;
    // Frames converted and sent so far.
    uint64_t FramesSent() const { return m_nFramesSent; }
    void OnTableOpened() {}

    // Whether a music entry exists afterwards.
    bool SetMusic(const char* fileName);
    void PlayMusic(int loop);
    void PauseMusic();
    void StopMusic();
    bool IsMusicPlaying();

    IGameView* GetViewController() const { return m_pViewController; }

    static constexpr double kFrameTakenSeconds = 1.0;

private:
    struct FrameInFlight {
        uint64_t frame = 0;  // the frame sent last, while the TV has not taken it; 0 for none
        double sentAt = 0.0;
    };

    IGameView* m_pViewController;  // not owned; null when the engine started the game alone
    uint64_t m_nFramesSent = 0;
    // Main thread; the view's answer reaches it through the main queue while the controller lives.
    std::shared_ptr<FrameInFlight> m_pInFlight = std::make_shared<FrameInFlight>();
};
