#pragma once
// The game application started as the handset starts it, on a headless Mesa view inside a network
// namespace of the test's own (the game's fixed ports are free there and nothing leaves it): the
// host layer in a running scene, a pinned device name, recorded audio, a recorded view for the
// TV calls, and the texts the engine draws and logs recorded. Ports to hold taken before the
// start can be named. The application ends with the layer when the rig goes.

#include "engine/2d/Scene.h"
#include "game/CAppDice.h"
#include "game/CThreadWait.h"
#include "game/CUILobby.h"
#include "game/IGameView.h"
#include "game/tests/LogText.h"
#include "game/tests/RecordingAudio.h"
#include "game/tests/SoundRig.h"
#include "game3d/bridge/CAppLumo.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/STextRequest.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/io/CIObasic.h"
#include "game3d/ui/CWidgetText.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

// Counts what the game asks of the view presenting it. Its TV takes each frame at once unless
// told to hold them.
class RecordingGameView : public IGameView {
public:
    void OccupyTV(bool occupy) override { calls.push_back(occupy ? "occupy" : "release"); }
    void DismissGameView() override { calls.push_back("dismiss"); }
    void SendImage(const plat::Image& frame) override {
        calls.push_back("image " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()));
        lastFrame = frame;
        ++frames;
    }
    void WhenReadyForFrame(std::function<void()> ready) override {
        if (holdsFrames) {
            waiting.push_back(std::move(ready));
        } else {
            ready();
        }
    }
    // The TV takes the frames it holds.
    void takeFrames() {
        for (auto& ready : std::exchange(waiting, {})) {
            ready();
        }
    }
    std::vector<std::string> calls;
    plat::Image lastFrame;  // the last table frame sent
    int frames = 0;         // table frames sent
    bool holdsFrames = false;
    std::vector<std::function<void()>> waiting;  // the answers for frames held
};

// The engine's resource manager, with its log and every text drawn into a texture recorded, also
// by the picture it was drawn into.
class TextRecordingResource : public LoggingResource {
public:
    int RenderText(const char* text, TextureDescription* out, STextRequest* request) override {
        texts.emplace_back(text != nullptr ? text : "");
        lastTextOf[out] = texts.back();
        return LoggingResource::RenderText(text, out, request);
    }
    std::vector<std::string> texts;
    std::map<const TextureDescription*, std::string> lastTextOf;
};

// A UDP port bound on every address for as long as it lives.
class HeldPort {
public:
    explicit HeldPort(unsigned short port) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << port;
    }
    ~HeldPort() { ::close(m_socket); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

private:
    int m_socket;
};

class GameAppRig {
public:
    static constexpr const char* kDeviceName = "Dice Tester";

    explicit GameAppRig(int width = 320, int height = 180, const std::vector<unsigned short>& held = {})
        : m_engine(width, height) {
        for (unsigned short port : held) {
            m_held.push_back(std::make_unique<HeldPort>(port));
        }
        plat::DeviceInfo::shared().pinDeviceName(kDeviceName);
        CMsound::ResetForTesting();
        // The start-up makes its own render engine on the 2D engine's state.
        delete Hollo3D::CAppEngine::m_pRenderEngine;
        Hollo3D::CAppEngine::m_pRenderEngine = nullptr;
        delete Hollo3D::CAppEngine::m_pResource;
        resource = new TextRecordingResource();
        Hollo3D::CAppEngine::m_pResource = resource;
        scene = lumo2d::Scene::create();
        scene->addChild(lumo2d::CAppLumo::create());
        const size_t logged = log.lines().size();
        app = CAppDice::CreateGameApp(&gameView);
        CThreadWait::Join();  // the client's peer started; the lobby opens on the first frame
        startOutput = LogText(log, logged);
        m_engine.view().run(scene);
        tick();
        gameView.calls.clear();  // the start's return to the lobby released the TV
    }
    ~GameAppRig() {
        if (CAppDice::GetApp() != nullptr) {  // else the director ended and took the scene along
            scene->removeAllChildren();
            tick();  // drains the autorelease pool: the layer, and with it the application, goes
        }
        CMsound::ResetForTesting();
        plat::DeviceInfo::resetForTesting();
        plat::ui::Application::resetForTesting();
        CAppDice::s_bPreview = 1;
    }
    GameAppRig(const GameAppRig&) = delete;
    GameAppRig& operator=(const GameAppRig&) = delete;

    void tick(double seconds = 1.0 / 60) { m_engine.view().tick(seconds); }
    // Frames of 1/60 s for `seconds`.
    void run(double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60) {
            tick();
        }
    }
    support::EngineView& view() { return m_engine.view(); }
    // Effects played so far from the sound file of the UID.
    size_t played(const std::string& uid) const {
        size_t found = 0;
        for (const std::string& call : audio.calls) {
            found += call.find("sound/" + uid + ".wav") != std::string::npos ? 1 : 0;
        }
        return found;
    }
    const TestHome& home() const { return m_engine.home(); }
    // Closes the lobby the start opened, at once, leaving the window stack empty.
    void closeLobby() {
        if (app->m_pUILobby != nullptr) {
            app->m_pUILobby->Close(Hollo3D::CWinUI::RESULT_NONE, false);
        }
    }

    support::NetNamespace space;
    support::NetNamespace::Enter inside{space};
    plat::LogCapture log;  // the game's debug lines
    RecordingAudio audio;
    RecordingGameView gameView;
    TextRecordingResource* resource = nullptr;  // owned by the engine
    lumo2d::Scene* scene = nullptr;
    CAppDice* app = nullptr;  // owned by the host layer
    std::string startOutput;  // what the start logged

private:
    std::vector<std::unique_ptr<HeldPort>> m_held;
    Hollo3D::testing::EngineRig m_engine;
};

// The text last drawn into a text widget of the window (a frame must have been drawn since it
// was set).
inline std::string TextOf(const TextRecordingResource& resource, Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidgetText* widget = window.GetWidgetText(Hollo3D::MakeUID(uid));
    if (widget == nullptr || widget->m_pTextDC == nullptr) {
        return "(no text widget)";
    }
    const auto found = resource.lastTextOf.find(&widget->m_pTextDC->m_texDesc);
    return found != resource.lastTextOf.end() ? found->second : "(nothing drawn)";
}

inline std::string TextOf(GameAppRig& rig, Hollo3D::CWinUI& window, const char* uid) {
    return TextOf(*rig.resource, window, uid);
}

}  // namespace gametest
