/*
 * Starts the host's or the client's peer on a short-lived thread and finishes the job on the main
 * loop. The main thread fetches the object and shows the busy indicator, the thread body starts
 * the peer, and a queued step publishes the object and opens the next screen through FinishStart.
 * The object travels as a plain pointer, so that queued step must either hand it to the
 * application or shut it down and delete it.
 */
#include "game/CThreadWait.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CDiceController.h"
#include "game/CDiceServer.h"
#include "game/CUIRoomHost.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/ui/CWinHUD.h"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <utility>

namespace {

constexpr float kThreadWaitHideSeconds = 0.5f;

void OnMainLoop(std::function<void()> step) {
    lumo2d::Director::getInstance()->getScheduler()->performFunctionInMainThread(step);
}

// The next screen (which empties the window stack) under the busy indicator, which then hides
// after a while.
void FinishStart(const std::function<void()>& openScreen, const char* function) {
    // Read before openScreen, which empties the window stack; the indicator is opened again only
    // if it was open before.
    Hollo3D::CWinHUD* busy = Hollo3D::CAppEngine::m_pWinBusy;
    const bool shown = busy != nullptr && busy->IsOpen(false);
    openScreen();
    if (shown) {
        busy->Open(true, true, true);
    }
    plat::logDebugf("%s is complete!", function);
    CAppDice::GetController()->HideBusy(nullptr, kThreadWaitHideSeconds);
}

}  // namespace

void CThreadWait::Start(const char* name, std::function<void()> body) {
    s_thread = plat::Thread(name, std::move(body));
    ++s_nThreads;
    if (Hollo3D::CAppEngine::m_pResource != nullptr) {
        Hollo3D::CAppEngine::m_pResource->Log("Result[%d], thread id (%d)", 0, s_nThreads);
    }
}

void CThreadWait::StartHostThread() {
    CAppDice* app = CAppDice::GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->m_pUIRoomHost == nullptr) {
        app->m_pUIRoomHost = new CUIRoomHost();
    }
    app->m_pUIRoomHost->SetupHost();
    CAppDice::GetController()->ShowBusy("Start Host...");
    // The captures are evaluated here, on the main thread, so the new thread works on its own copy
    // of the game code.
    Start("game.host",
          [server = CAppDice::TakeHost(), code = std::string(app->m_gameCode, 2)] { FuncHost(server, code); });
}

void CThreadWait::FuncHost(CDiceServer* server, const std::string& gameCode) {
    // StartHostPeer returns the host to go on with, so the passed pointer is not used afterwards.
    server = CAppDice::StartHostPeer(server, gameCode);
    OnMainLoop([server] {
        CAppDice* app = CAppDice::GetApp();
        if (app == nullptr) {  // the game ended meanwhile
            // Nobody else owns the host at this point, and its destructor does not release the
            // peer, so Shutdown comes before delete.
            server->Shutdown();
            delete server;
            return;
        }
        FinishStart(
            [app, server] {
                // A host that did not start is joined by nobody; the lobby says so.
                if (!app->PublishStartedHost(server)) {
                    // Leaves the screen step only; FinishStart still goes on to hide the busy
                    // indicator.
                    return;
                }
                // The host's own player joins over loopback, with the address filled in before
                // Connect. Without a client the waiting room opens all the same.
                if (CDiceClient* client = CAppDice::GetClient()) {
                    client->m_strHost = app->GetHostPingPong();
                    client->m_addrHost = plat::peer::SystemAddress("127.0.0.1", CAppDice::kHostPort);
                    client->Connect(true);
                }
                app->GoRoomHost();
            },
            "static void *CThreadWait::FuncHost(void *)");
    });
}

void CThreadWait::StartClientThread() {
    CAppDice::GetController()->ShowBusy("Start Client...");
    Start("game.client", [client = CAppDice::GetClient()] { FuncClient(client); });
}

void CThreadWait::FuncClient(CDiceClient* client) {
    client = CAppDice::StartClientPeer(client);
    OnMainLoop([client] {
        CAppDice* app = CAppDice::GetApp();
        if (app == nullptr) {
            client->Shutdown();
            delete client;
            return;
        }
        // Published before the lobby opens, so the application already has its client when GoLobby
        // runs.
        app->PublishClient(client);
        FinishStart([app] { app->GoLobby(); }, "static void *CThreadWait::FuncClient(void *)");
    });
}

void CThreadWait::Join() {
    s_thread.join();
}
