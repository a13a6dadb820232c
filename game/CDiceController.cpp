/*
 * Passes requests from the engine and the screens on to the device, the application, the sound
 * module and the view that presents the game. Its one piece of changing state is the path of a
 * frame to the TV: SendFrame flips and copies the pixels, numbers the frame and marks it in
 * flight, and the view's later answer clears that mark on the main queue and wakes the frame loop.
 * SendFrame does not test the mark itself, so CanSendFrame has to be asked first.
 */
#include "game/CDiceController.h"

#include "engine/base/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/LMDirectorCaller.h"
#include "game/CMsound.h"
#include "game/IGameView.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/core/ImageBuffer.h"
#include "game3d/core/TextureDescription.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

bool CDiceController::IsActionAvailable(int action) {
    return action == 1 || action == 3 || action == 4;
}

std::string CDiceController::GetDeviceName() {
    return plat::DeviceInfo::shared().deviceName();
}

std::string CDiceController::GetCountryCode() {
    // The country can be absent or present but empty; both give "na", so the result is never an
    // empty string.
    const std::optional<std::string> country = plat::DeviceInfo::shared().country();
    return country && !country->empty() ? *country : "na";
}

void CDiceController::SetIdleTimer(bool allowSleep) {
    plat::ui::Application::shared().setIdleTimerDisabled(!allowSleep);
}

void CDiceController::SetResourceOption(int option) {
    // Without a resource manager the option is dropped, not kept for later.
    if (Hollo3D::CAppEngine::m_pResource != nullptr) {
        Hollo3D::CAppEngine::m_pResource->SetOption(option);
    }
}

void CDiceController::OnDirectorEvent() {
    if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
        director->drawScene();
    }
}

void CDiceController::GetAcceleration(float* x, float* y, float* z, bool live) {
    const float* sample = Hollo3D::CAppEngine::m_vAcceleration;
    *x = live ? sample[0] : 0.0f;
    *y = live ? sample[1] : 0.0f;
    *z = live ? sample[2] : 0.0f;
}

void CDiceController::EnableAccelerometer(bool on) {
    lumo2d::Device::setAccelerometerEnabled(on);
}

void CDiceController::OccupyTV(bool occupy) {
    if (m_pViewController != nullptr) {
        m_pViewController->OccupyTV(occupy);
    }
}

void CDiceController::DismissGameView() {
    if (m_pViewController != nullptr) {
        m_pViewController->DismissGameView();
    }
}

void CDiceController::SendFrame(TextureDescription& frame) {
    if (frame.m_pPixels == nullptr) {
        return;
    }
    const int bytesPerPixel = frame.m_nBitsPerPixel / 8;
    // The flip comes before the test for a view, so the caller's pixels end up top row first even
    // when nothing is sent.
    Hollo3D::FlipImageRows(frame.m_pPixels, frame.m_nWidth, frame.m_nHeight, bytesPerPixel);
    if (m_pViewController == nullptr || bytesPerPixel != 4) {
        return;
    }
    // The picture takes its own copy: the next read-back cannot reach a frame still being encoded.
    const plat::Image image =
        plat::Image::fromPixels(static_cast<int>(frame.m_nWidth), static_cast<int>(frame.m_nHeight), frame.m_pPixels,
                                static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(frame.m_nWidth),
                                plat::Image::PixelFormat::RGBA, plat::Image::AlphaMode::Ignored);
    m_pViewController->SendImage(image);
    // Counting up before use makes the first frame number 1, which leaves 0 free to mean that none
    // is in flight.
    const uint64_t sent = ++m_nFramesSent;
    *m_pInFlight = {sent, plat::Clock::now()};
    // The answer may come after the controller is gone, so it holds only a weak pointer to the
    // state.
    m_pViewController->WhenReadyForFrame([inFlight = std::weak_ptr<FrameInFlight>(m_pInFlight), sent] {
        plat::DispatchQueue::main().async([inFlight, sent] {
            const auto state = inFlight.lock();
            // A late answer must not release a newer frame: if frame 7 timed out and 8 was sent,
            // the answer for 7 changes nothing.
            if (state && state->frame == sent) {
                state->frame = 0;
                lumo2d::LMDirectorCaller::wakeShared();  // a change that waited goes out now
            }
        });
    });
}

bool CDiceController::CanSendFrame() const {
    return m_pInFlight->frame == 0 || plat::Clock::now() - m_pInFlight->sentAt >= kFrameTakenSeconds;
}

bool CDiceController::SetMusic(const char* fileName) {
    return CMsound::SetMusic(fileName) != nullptr;
}

void CDiceController::PlayMusic(int loop) {
    CMsound::PlayMusic(loop != 0);
}

void CDiceController::PauseMusic() {
    CMsound::PauseMusic();
}

void CDiceController::StopMusic() {
    CMsound::StopMusic();
}

bool CDiceController::IsMusicPlaying() {
    return CMsound::IsMusicPlaying();
}
