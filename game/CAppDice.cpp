/*
 * Runs the game's flow: opens its screens, starts and ends its network peers, and draws the table
 * picture for the TV. Update drives the peers and then the engine; Render first draws the open
 * host screen into a framebuffer of its own for the controller to send, then the handset's
 * windows. Screens are kept in members, reused from game to game and deleted in the destructor.
 * Peers are started in one step and published in s_pClient or s_pServer in another. Answers to
 * message boxes come back through callbacks that find the application by s_pApp, which is null
 * once it has gone.
 */
#include "game/CAppDice.h"

#include "engine/base/Director.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMDirectorCaller.h"
#include "engine/platform/LMEAGLView.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceController.h"
#include "game/CDiceServer.h"
#include "game/CMsound.h"
#include "game/CThreadWait.h"
#include "game/CUIDiceBid.h"
#include "game/CUIDiceClient.h"
#include "game/CUIDiceHost.h"
#include "game/CUIDiceResult.h"
#include "game/CUIJackClient.h"
#include "game/CUIJackHost.h"
#include "game/CUIJackMessage.h"
#include "game/CUIJackResult.h"
#include "game/CUIJackResultClient.h"
#include "game/CUILobby.h"
#include "game/CUIMessage.h"
#include "game/CUIRoomClient.h"
#include "game/CUIRoomHost.h"
#include "game/GameMessages.h"
#include "game3d/core/CAnimSet2D.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/io/CIObasic.h"
#include "game3d/io/CPackTar.h"
#include "game3d/render/CRenderEngineGL.h"
#include "game3d/ui/WidgetStateKeys.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/Context.h"
#include "platform/gl/FrameFingerprint.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kAppDiceTagSlider = Hollo3D::MakeUID("sld");
// Both kinds of message box use this identifier for their yes button, and the answer callbacks
// compare the uid they receive with it.
constexpr uint32_t kAppDiceYes = Hollo3D::MakeUID("b_iY");
constexpr uint32_t kAppDiceNo = Hollo3D::MakeUID("b_iN");
constexpr uint32_t kAppDiceTitle = Hollo3D::MakeUID("A_tt");
constexpr uint32_t kAppDiceText = Hollo3D::MakeUID("B_tt");
constexpr uint32_t kAppDiceQuestion = Hollo3D::MakeUID("inBG");
constexpr uint32_t kAppDiceWait = Hollo3D::MakeUID("w_BG");

// The frame-buffer calls of the 2D engine's context, which the render engine draws with.
const plat::gl::RenderTargetFunctions& TableTarget() {
    // Needs a director whose view is already set: nothing along this chain is checked for null.
    return lumo2d::Director::getInstance()->getOpenGLView()->getEAGLView()->context()->renderTarget();
}

// Opens a screen modal, the windows below updating and drawn.
void OpenScreen(Hollo3D::CWinUI* screen) {
    screen->Open(true, true, true);
}

}  // namespace

// The controller must exist before this runs, since it is prepared and asked for the device's name
// here. s_pApp is set before that, so code reached from Prepare already finds the application.
CAppDice::CAppDice() : SDataApp{} {
    std::memcpy(m_tag, "TvGZ", sizeof m_tag);
    m_nVersion = 100;
    m_fMusicVolume = 1.0f;
    m_fSoundVolume = 1.0f;
    s_pApp = this;
    s_bPreview = 0;
    GetController()->Prepare();
    m_strPlayerName = m_pController->GetDeviceName();
}

CAppDice* CAppDice::CreateGameApp(IGameView* view) {
    AddGameSearchPath();
    InitAppSize();
    // Made before the application, whose constructor uses it. An existing controller is kept, and
    // the view passed in is then not used.
    if (m_pController == nullptr) {
        m_pController = new CDiceController(view);
    }
    auto* app = new CAppDice();
    WriteVersion();
    m_pApp = app;
    app->OnInit();
    plat::gl::api().glClearColor(0.0f, 0.0f, 0.1f, 1.0f);
    return app;
}

void CAppDice::AddGameSearchPath() {
    // Once, however often the game starts: the engine's file utilities outlive the application.
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    files->addSearchPath("res_tavro");
    std::vector<std::string> paths = files->getSearchPaths();
    // Looks for a second copy of the last path and drops the last one: {"a", "res", "res"} becomes
    // {"a", "res"}, while {"a", "res"} stays as it is.
    if (std::count(paths.begin(), paths.end(), paths.back()) > 1) {
        paths.pop_back();
        files->setSearchPaths(paths);
    }
}

void CAppDice::WriteVersion() {
    const std::string text = plat::Bundle::main().infoString("CFBundleShortVersionString").value_or("");
    int major = 0;
    int minor = 0;
    int patch = 0;
    // Parts that are absent keep their zero: "2.5" is written as "2.005.000", and a bundle without
    // a version gives "0.000.000". StartHostPeer later puts this text into the server's password.
    std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &patch);
    std::snprintf(s_szVersion, sizeof s_szVersion, "%d.%03d.%03d", major, minor, patch);
}

// The peers go first, shut down before they are deleted, while the screens and s_pApp still stand
// for anything their shutdown calls. s_pApp is cleared only after the screens are deleted, so
// their destructors can still find the application.
CAppDice::~CAppDice() {
    plat::logDebugf("--- Free CAppDice");
    if (s_pClient != nullptr) {
        s_pClient->Shutdown();
        delete s_pClient;
        s_pClient = nullptr;
    }
    if (s_pServer != nullptr) {
        s_pServer->Shutdown();
        delete s_pServer;
        s_pServer = nullptr;
    }
    m_pRenderEngine->DeleteFBO(s_fboTable);
    m_texFrame.Free();
    delete m_pUIMessage;
    delete m_pUIJackMessage;
    delete m_pUIDiceHost;
    delete m_pUIJackHost;
    delete m_pUIRoomHost;
    delete m_pUIRoomClient;
    delete m_pUILobby;
    delete m_pUIJackClient;
    delete m_pUIJackResultClient;
    delete m_pUIDiceClient;
    delete m_pUIDiceBid;
    delete m_pUIDiceResult;
    delete Hollo3D::LoaderPack();
    // LoaderPack() yields a reference to the shared pointer; clearing it keeps a later game from
    // loading through the deleted pack.
    Hollo3D::LoaderPack() = nullptr;
    s_pApp = nullptr;
    CMsound::Shutdown();
}

CDiceController* CAppDice::GetController() {
    return static_cast<CDiceController*>(m_pController);
}

void CAppDice::OnInit() {
    SeedRandom(10000);
    m_pRenderEngine->GenerateFBO(s_fboTable, kFrameWidth, kFrameHeight, kFrameFlags);
    // Must have the framebuffer's size and four bytes a pixel, because DrawTable reads the whole
    // table into these pixels as RGBA bytes.
    m_texFrame.Create(kFrameWidth, kFrameHeight, 4);
    Hollo3D::CAnimSet2D& animations = Hollo3D::CAnimSet2D::Global();
    plat::logDebugf("--- Total 2D animation: %d",
                    animations.LoadFile("data_lumo/ui/ani.a2d.txt", Hollo3D::LoaderPack()));
    CMsound::Init();
    plat::logDebugf("--- Total Sound loaded: %d",
                    CMsound::LoadList("data_lumo/sound/effect.txt", "data_lumo/pack/sound.tar"));
    Hollo3D::InitWidgetStateKeys(true, 1.0f);
    for (Hollo3D::CAnimKey2D* key : {&Hollo3D::g_keyDown, &Hollo3D::g_keyRelease}) {
        key->r = key->g = key->b = key->a = 2.0f;
    }
    const float checkColour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(Hollo3D::g_colorCheck, checkColour, sizeof checkColour);
    // These two screens are made at the start; the others wait until they are first shown. The Go
    // methods still check for null and make them if needed.
    if (m_pUIRoomClient == nullptr) {
        m_pUIRoomClient = new CUIRoomClient();
    }
    if (m_pUILobby == nullptr) {
        m_pUILobby = new CUILobby();
    }
    CThreadWait::StartClientThread();
    m_fTimeStart = m_pResource->GetTime();
    // Sends the current size down the same path as a later resize, so the first layout needs no
    // code of its own.
    OnSize(m_nCurrWidth, m_nCurrHeight);
    plat::logDebugf("====== Duvo Reve (Lumora) init ======");
}

// The peers run before the engine, so whatever they change is in place for the engine's own update
// in the same frame.
void CAppDice::Update(double dt) {
    if (s_pClient != nullptr) {
        s_pClient->Update();
    }
    if (s_pServer != nullptr) {
        s_pServer->Update();
    }
    CAppEngine::Update(dt);
}

void CAppDice::Render() {
    const bool framed = SendTableFrame();
    CAppEngine::Render();
    // framed says that a table screen is open, not that it was drawn just now: for an unchanged
    // table the preview shows what the framebuffer still holds from earlier.
    if (s_bPreview != 0 && framed) {
        DrawTablePreview();
    }
}

// The first open screen in this order wins, so a game table comes before the room screen if both
// are open. Null means there is nothing to show on the TV.
CUIBase* CAppDice::TableScreen() const {
    for (CUIBase* candidate : {m_pUIDiceHost, m_pUIJackHost, static_cast<CUIBase*>(m_pUIRoomHost)}) {
        if (candidate != nullptr && candidate->IsOpen(false)) {
            return candidate;
        }
    }
    return nullptr;
}

// Tells whether a table picture held back by SendTableFrame can go now. All three conditions are
// needed: once the table closes or the controller is busy again, there is no reason to draw for
// it.
bool CAppDice::MustDrawFrame() const {
    return m_bTableWaiting && TableScreen() != nullptr && GetController()->CanSendFrame();
}

// Draws and sends the table only when its picture has changed and the controller can take it. The
// result tells whether a table screen is open, even if nothing was sent. Closing the table forgets
// the last picture, so the next one opened is sent even if it looks the same.
bool CAppDice::SendTableFrame() {
    CUIBase* screen = TableScreen();
    if (screen == nullptr) {
        m_tableSent.reset();
        m_bTableWaiting = false;
        return false;
    }
    const lumo2d::Director* director = lumo2d::Director::getExistingInstance();
    if (director != nullptr && director->isWalkingDry()) {
        DrawTable(*screen, false);  // what the TV would be sent is part of the frame's picture
        return true;
    }
    // Without a fingerprint the table counts as changed and is sent whenever the controller is
    // ready. With one, a picture equal to the last one sent also clears the waiting mark: a change
    // that was undone before it could go needs no frame.
    const std::optional<uint64_t> picture = TablePicture(*screen);
    if (picture && picture == m_tableSent) {
        m_bTableWaiting = false;
        return true;
    }
    // The fingerprint of the last frame sent is left alone here, so the change is still seen on
    // the next try.
    if (!GetController()->CanSendFrame()) {
        m_bTableWaiting = true;
        return true;
    }
    DrawTable(*screen, true);
    GetController()->SendFrame(m_texFrame);
    m_tableSent = picture;
    m_bTableWaiting = false;
    return true;
}

// Forgetting the fingerprint makes the next SendTableFrame treat an unchanged table as new. The
// mark and the wake-up are needed because a resting frame loop might otherwise not draw soon.
void CAppDice::ResendTable() {
    m_tableSent.reset();
    m_bTableWaiting = true;
    lumo2d::LMDirectorCaller::wakeShared();
}

// Lends the engine the table's framebuffer for one screen, then points it back at the system's
// own. ResetLayout comes before the drawing and OnSize after it, because the same screen object is
// also laid out for the handset. Callers that need no pixels pass false and spare the read.
void CAppDice::DrawTable(CUIBase& screen, bool readBack) {
    auto* engine = static_cast<CRenderEngineGL*>(m_pRenderEngine);
    engine->m_pFBO = &s_fboTable;
    screen.ResetLayout();
    screen.Draw();
    m_pRenderEngine->EndDraw();
    screen.OnSize();
    // Read after EndDraw, when the drawing is finished, and before the engine is given its own
    // framebuffer back.
    if (readBack) {
        TableTarget().glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_texFrame.m_pPixels);
    }
    engine->m_pFBO = &engine->m_fboOS;
}

// Gives the fingerprint of the table's drawing, found by running DrawTable under the watcher's dry
// run. There is none when this thread has no watcher or when the watcher's function table is not
// the installed one, as the drawing would then pass it by.
std::optional<uint64_t> CAppDice::TablePicture(CUIBase& screen) {
    plat::gl::FrameFingerprint* watch = plat::gl::FrameFingerprint::onThisThread();
    if (watch == nullptr || &watch->table() != plat::gl::installed()) {
        return std::nullopt;
    }
    return watch->dryRun([&] { DrawTable(screen, false); });
}

void CAppDice::DrawTablePreview() {
    const float width = 1.5f * static_cast<float>(kFrameWidth);
    // Takes the height from the window's proportions so the preview is not stretched: a window
    // twice as wide as it is high gives a height of width / 2.
    const float height = width * static_cast<float>(m_nCurrHeight) / static_cast<float>(m_nCurrWidth);
    Hollo3D::Matrix4 projection(1.0f);
    // Maps 0..width and 0..height to GL's -1..1: x = 0 gives -1, x = width / 2 gives 0 and x =
    // width gives 1.
    projection[0][0] = 2.0f / width;
    projection[1][1] = 2.0f / height;
    projection[3][0] = -1.0f;
    projection[3][1] = -1.0f;
    Hollo3D::Matrix4 modelview(1.0f);
    modelview[3][0] = 320.0f;
    modelview[3][1] = height - static_cast<float>(kFrameHeight);
    m_pRenderEngine->Begin2D(projection);
    m_pRenderEngine->DrawTexture2D(s_fboTable.m_pTexColor, modelview, Hollo3D::Vector4(1.0f, 1.0f, 1.0f, 0.7f),
                                   nullptr);
    m_pRenderEngine->EndDraw();
}

// The TV is given up and taken back only while hosting; a mere player leaves it alone. On return
// the music starts only if its volume is above zero, so a muted game stays silent.
void CAppDice::OnPause(bool paused) {
    plat::logDebugf("====== Application %s ======", paused ? "Pause" : "Running");
    CAppEngine::OnPause(paused);
    if (paused) {
        CMsound::PauseMusic();
        if (m_bHosting != 0) {
            GetController()->OccupyTV(false);
        }
        return;
    }
    if (m_bHosting != 0) {
        GetController()->OccupyTV(true);
    }
    if (m_fMusicVolume > 0.0f) {
        GetController()->PlayMusic(1);
    }
}

void CAppDice::PlaySound(uint32_t uid) {
    CMsound::PlayUID(uid, false);
}

void CAppDice::OnWidgetSound(Hollo3D::CWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    // A slider sounds only in its pressed state, a button in whatever state it is reported.
    // Widgets of other types stay silent.
    if (widget->m_nType == Hollo3D::CWidget::kTagButton ||
        (widget->m_nType == kAppDiceTagSlider && widget->GetState() == Hollo3D::CWidget::STATE_PRESSED)) {
        PlaySound(Hollo3D::MakeUID("bbtn"));
    } else if (widget->m_nType == Hollo3D::CWidget::kTagCheck) {
        PlaySound(Hollo3D::MakeUID("bchk"));
    }
}

void CAppDice::ExitDuvoReve() {
    if (s_pApp == nullptr) {
        return;
    }
    m_pController->SetIdleTimer(true);
    // Goes through the normal pause, which stops the music and, when hosting, gives up the TV
    // before the view is dismissed.
    s_pApp->OnPause(true);
    lumo2d::Device::setAccelerometerEnabled(false);
    GetController()->DismissGameView();
    if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
        // Until the director's end frees the application and its peers say goodbye, a quit waits.
        s_pApp->m_leaving = plat::Farewells::begin();
        director->end();
        // A resting frame loop ends at its next frame, not its next resting tick.
        lumo2d::LMDirectorCaller::wakeShared();
    }
}

void CAppDice::StartClient() {
    PublishClient(StartClientPeer(s_pClient));
}

// Works on the peer it is handed and returns it without touching s_pClient; PublishClient does
// that afterwards. A null client is created and started up, an existing one is reused.
CDiceClient* CAppDice::StartClientPeer(CDiceClient* client) {
    if (client == nullptr) {
        client = new CDiceClient();
        client->Startup();
    }
    // Stops at the first port that starts: if the first is taken and the second is free, the rest
    // are not tried. If all fail, the client is still returned, unstarted. kClientPortLast must
    // stay below 65535, or the unsigned short would wrap to 0 and the loop would not end.
    for (unsigned short port = kClientPortFirst; port <= kClientPortLast; ++port) {
        const bool started = client->StartPeer(1, port, true);
        client->Log("Client (port:%d) Start [%s]\n", port, started ? "Success" : "Fail");
        if (started) {
            break;
        }
    }
    return client;
}

void CAppDice::PublishClient(CDiceClient* client) {
    s_pClient = client;
    s_pClient->ClearAll();
}

void CAppDice::StartHost() {
    // The old server is taken out, started again and then published or thrown away. The game code
    // goes along as a copy of its two characters, so the start itself does not read m_gameCode.
    PublishStartedHost(StartHostPeer(TakeHost(), std::string(m_gameCode, 2)));
}

// Takes ownership of the server: a started one becomes s_pServer, a failed one is shut down and
// deleted here, so the caller must not use it after false. It must not be null.
bool CAppDice::PublishStartedHost(CDiceServer* server) {
    if (server->IsStarted()) {
        PublishHost(server);
        return true;
    }
    server->Shutdown();
    delete server;
    FailHost();
    return false;
}

// Hands the server over to the caller. While it is out, s_pServer is null, so Update skips it and
// IsHostActive answers false.
CDiceServer* CAppDice::TakeHost() {
    CDiceServer* server = s_pServer;
    s_pServer = nullptr;
    return server;
}

CDiceServer* CAppDice::StartHostPeer(CDiceServer* server, const std::string& gameCode) {
    if (server == nullptr) {
        server = new CDiceServer();
        server->Startup();
    }
    const char* name = "Host n/a";
    if (gameCode == "BJ") {
        name = "Black Jack";
    } else if (gameCode == "LD") {
        name = "Liar's Dice";
    }
    // The name and version are joined without a separator: "Black Jack" and "1.002.003" give
    // "Black Jack1.002.003". A change in either part changes the password.
    const std::string password = std::string(name) + s_szVersion;
    const bool started = server->StartServer(kHostConnections, kHostPort, password.c_str(), true);
    server->Log("Server Start [%s]\n", started ? "Success" : "Fail");
    return server;
}

// Resets the round, players and turns, because a server reused from an earlier game may still hold
// them.
void CAppDice::PublishHost(CDiceServer* server) {
    s_pServer = server;
    m_bHosting = 1;
    m_nRound = 0;
    s_pServer->ClearPlayers();
    s_pServer->ResetTurns();
}

void CAppDice::FailHost() {
    // The lobby comes first: GoLobby empties the window stack and would take the message away if
    // it were already open.
    GoLobby();
    ShowMessage(nullptr, "Server Start [Fail]", "Please try again.");
}

bool CAppDice::IsHostActive() const {
    return s_pServer != nullptr && s_pServer->IsStarted();
}

std::string CAppDice::GetHostPingPong() const {
    if (std::strncmp(m_gameCode, "LD", 2) == 0) {
        return "LDx6Liar's Dice";
    }
    if (std::strncmp(m_gameCode, "BJ", 2) == 0) {
        return "BJx6Black Jack";
    }
    return "";
}

// Unlinks the windows without closing or deleting them, so no Close runs here and the screens stay
// with the application for reuse. The link below is read before it is cut, or the walk would lose
// the rest of the stack. Touches are cancelled because the windows they began on are no longer
// there.
void CAppDice::ClearWindowStack() {
    Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack;
    Hollo3D::CWinUI::s_pWinStack = nullptr;
    while (window != nullptr) {
        Hollo3D::CWinUI* below = window->m_pOwner;
        window->m_pOwner = nullptr;
        window = below;
    }
    if (s_pApp != nullptr) {
        s_pApp->CancelTouches(nullptr);
    }
}

// Ends whatever part the handset played, host or player, and shows the lobby on an empty stack.
// The server is disconnected but not deleted, so the next StartHost can reuse it. m_bHosting is
// cleared only after the test that needs it.
void CAppDice::GoLobby() {
    CDiceController* controller = GetController();
    controller->OccupyTV(false);
    controller->SetIdleTimer(true);
    CMsound::StopMusic();
    // A hosting handset leaves its game before its own host goes, so that the host's end is not
    // taken for a host that vanished.
    if (m_bHosting != 0 && s_pClient != nullptr) {
        s_pClient->Connect(false);
    }
    if (s_pServer != nullptr) {
        s_pServer->Disconnect(0.6);
    }
    m_bHosting = 0;
    // Requests still waiting for an announcement are dropped, or the first round or hand of the
    // next game would be taken for the one asked for here.
    m_bDiceRoundAsked = false;
    m_bJackHandAsked = false;
    ClearWindowStack();
    EndJackGame();
    if (m_pUILobby == nullptr) {
        m_pUILobby = new CUILobby();
    }
    OpenScreen(m_pUILobby);
    // The host that was last heard of may be the one just left, or gone: the next answer tells.
    m_pUILobby->ShowFoundHost(nullptr);
}

// A Black Jack host does not go to the lobby at once: its table turns to the results and the ranks
// are sent to the players. Any other game, or a handset that only plays, disconnects and goes to
// the lobby.
void CAppDice::LeaveTable() {
    if (m_bHosting != 0 && std::strncmp(m_gameCode, "BJ", 2) == 0) {
        CloseJackTable();
        if (s_pServer != nullptr) {
            s_pServer->SendJackRanks();
        }
        return;
    }
    if (s_pClient != nullptr) {
        s_pClient->Connect(false);
    }
    GoLobby();
}

void CAppDice::GoRoomHost() {
    GetController()->SetIdleTimer(false);
    CMsound::StopMusic();
    if (s_pServer != nullptr) {
        // Set before UpdatePingResponse, so that a response built from it has the new value.
        s_pServer->m_bRoomOpen = 1;
        s_pServer->UpdatePingResponse();
    }
    ClearWindowStack();
    EndJackGame();
    if (m_pUIRoomHost == nullptr) {
        m_pUIRoomHost = new CUIRoomHost();
    }
    OpenScreen(m_pUIRoomHost);
    if (s_pServer != nullptr) {
        m_pUIRoomHost->SetPlayers(s_pServer->GetPlayers());
    }
}

void CAppDice::GoRoomClient() {
    GetController()->SetIdleTimer(false);
    ClearWindowStack();
    EndJackGame();
    // Clears only the hosting mark; s_pServer is left as it is.
    m_bHosting = 0;
    if (m_pUIRoomClient == nullptr) {
        m_pUIRoomClient = new CUIRoomClient();
    }
    OpenScreen(m_pUIRoomClient);
    m_pUIRoomClient->ShowHost(nullptr);
    if (s_pClient != nullptr) {
        m_pUIRoomClient->SetPlayers(s_pClient->GetPlayers());
    }
}

void CAppDice::ShowMessage(CloseAction action, const char* title, const char* text) {
    if (m_pUIMessage == nullptr) {
        m_pUIMessage = new CUIMessage();
    }
    m_pUIMessage->m_pCloseCallback = action;
    // The yes button appears only when there is a choice to make. With no action, or with
    // CallbackDisconnect, which goes to the lobby whatever the answer, it is hidden.
    m_pUIMessage->ShowWidget(kAppDiceYes, action != nullptr && action != &CAppDice::CallbackDisconnect, 0.0f);
    m_pUIMessage->SetWidgetText(kAppDiceTitle, title);
    m_pUIMessage->SetWidgetText(kAppDiceText, text);
    OpenScreen(m_pUIMessage);
}

// One box serves as question and as notice: with an action it shows both buttons and the
// question's background, without one only the waiting picture. A box already in use is simply
// given the new text and action.
void CAppDice::ShowJackMessage(CloseAction action, const char* text) {
    if (m_pUIJackMessage == nullptr) {
        m_pUIJackMessage = new CUIJackMessage();
    }
    m_pUIJackMessage->m_pCloseCallback = action;
    m_pUIJackMessage->SetWidgetText(kAppDiceTitle, text);
    const bool question = action != nullptr;
    m_pUIJackMessage->ShowWidget(kAppDiceYes, question, 0.0f);
    m_pUIJackMessage->ShowWidget(kAppDiceNo, question, 0.0f);
    m_pUIJackMessage->ShowWidget(kAppDiceQuestion, question, 0.0f);
    m_pUIJackMessage->ShowWidget(kAppDiceWait, !question, 0.0f);
    OpenScreen(m_pUIJackMessage);
}

void CAppDice::CloseJackMessage(CloseAction question) {
    CUIJackMessage* box = m_pUIJackMessage;
    // With a question given, the box closes only if it is still asking that one, so a late call
    // cannot remove a newer question. Null closes whatever the box shows.
    if (box == nullptr || !box->IsOpen(false) || (question != nullptr && box->m_pCloseCallback != question)) {
        return;
    }
    // Dropped before Close, so that closing from here is not reported as the player's answer.
    box->m_pCloseCallback = nullptr;
    box->Close(0, true);
}

void CAppDice::CallbackDisconnect(int uid) {
    if (m_pResource != nullptr) {
        m_pResource->Log("CallbackDisconnect(%d)", uid);
    }
    if (s_pApp != nullptr) {
        s_pApp->GoLobby();
    }
}

void CAppDice::OnExitAnswer(int uid) {
    // Only a yes on a hosting handset leaves the table; any other answer changes nothing.
    if (s_pApp == nullptr || s_pApp->m_bHosting == 0 || static_cast<uint32_t>(uid) != kAppDiceYes) {
        return;
    }
    if (std::strncmp(s_pApp->m_gameCode, "LD", 2) == 0 || std::strncmp(s_pApp->m_gameCode, "BJ", 2) == 0) {
        s_pApp->LeaveTable();
    }
}

void CAppDice::StartBlackJackClient() {
    GetController()->SetIdleTimer(false);
    if (m_pUIJackClient == nullptr) {
        m_pUIJackClient = new CUIJackClient();
    }
    m_pUIJackClient->Open(true, true, false);
    m_pUIJackClient->NewHand();
}

// Opens the hand at once, without waiting for the host, and notes that it did so, so OnJackNewHand
// can pass over the matching announcement.
void CAppDice::AskJackHand() {
    StartBlackJackClient();
    m_bJackHandAsked = true;
}

void CAppDice::OnJackNewHand() {
    // Reading the mark also clears it, so one request excuses one announcement: after AskJackHand
    // the first leaves the open screen and its hand alone, the second starts a new hand. If the
    // screen was closed meanwhile, even the first opens it again.
    const bool asked = std::exchange(m_bJackHandAsked, false);
    if (asked && m_pUIJackClient != nullptr && m_pUIJackClient->IsOpen(false)) {
        return;
    }
    StartBlackJackClient();
}

void CAppDice::OnInsuranceAnswer(int uid) {
    if (s_pApp == nullptr) {
        return;
    }
    CUIJackClient* screen = s_pApp->m_pUIJackClient;
    const auto answer = static_cast<uint32_t>(uid);
    if (answer == kAppDiceYes || answer == kAppDiceNo) {
        const bool taken = answer == kAppDiceYes;
        if (s_pClient != nullptr) {
            s_pClient->SendJackCode(taken ? GameMessages::JACK_INSURANCE_TAKE : GameMessages::JACK_INSURANCE_REFUSE);
        }
        if (screen != nullptr) {
            screen->SetInsurance(taken ? CUIJackPoker::kInsuranceTaken : CUIJackPoker::kInsuranceDeclined);
        }
    }
    // Shown after any uid, even one that is neither yes nor no and so sends nothing.
    s_pApp->ShowJackMessage(nullptr, "Please wait...");
}

void CAppDice::OnHitAnswer(int uid) {
    if (s_pApp == nullptr) {
        return;
    }
    CUIJackClient* screen = s_pApp->m_pUIJackClient;
    const auto answer = static_cast<uint32_t>(uid);
    if (answer == kAppDiceYes) {
        if (s_pClient != nullptr) {
            s_pClient->SendJackCode(GameMessages::JACK_HIT);
        }
        if (screen != nullptr) {
            // After a hit, only the double is withdrawn and the player may go on; a stand switches
            // off the actions altogether.
            screen->ShowDouble(false);
        }
    } else if (answer == kAppDiceNo) {
        if (s_pClient != nullptr) {
            s_pClient->SendJackCode(GameMessages::JACK_STAND);
        }
        if (screen != nullptr) {
            screen->EnableActions(false);
        }
    }
}

CUIJackHost* CAppDice::JackHost() const {
    return static_cast<CUIJackHost*>(m_pUIJackHost);
}

void CAppDice::StartBlackJack() {
    GetController()->SetIdleTimer(false);
    // Music that is already playing is left to run. Otherwise the track is set even at volume
    // zero, where it is just not started.
    if (!CMsound::IsMusicPlaying()) {
        GetController()->SetMusic("data_lumo/sound/bgm_jack_192kbps.mp3");
        if (m_fMusicVolume > 0.0f) {
            GetController()->PlayMusic(1);
        }
    }
    if (m_pUIJackHost == nullptr) {
        m_pUIJackHost = new CUIJackHost();
    }
    // The table opens before the server deals, so messages about the new hand find an open screen.
    OpenScreen(m_pUIJackHost);
    if (s_pServer != nullptr) {
        s_pServer->ResetTurns();
        s_pServer->NewJackHand(true);
    }
}

void CAppDice::ShowJackResult(int rank, int32_t money, int32_t gain) {
    GetController()->SetIdleTimer(true);
    if (m_pUIJackResultClient == nullptr) {
        m_pUIJackResultClient = new CUIJackResultClient();
    }
    OpenScreen(m_pUIJackResultClient);
    m_pUIJackResultClient->ShowRank(rank, money, gain);
    // Resets the hand's screen once the result has been opened over it, so a later game does not
    // begin with old cards.
    EndJackGame();
}

void CAppDice::EndJackGame() {
    if (m_pUIJackClient != nullptr) {
        m_pUIJackClient->Reset(true);
    }
}

void CAppDice::CloseJackTable() {
    CUIJackHost* table = JackHost();
    // Does nothing unless this handset hosts Black Jack and its table is open, so LeaveTable can
    // call it without checking the table first.
    if (m_bHosting == 0 || std::strncmp(m_gameCode, "BJ", 2) != 0 || table == nullptr || !table->IsOpen(false)) {
        return;
    }
    // The result is filled before the state changes, so a table that is over has its figures
    // ready.
    table->Result()->Fill();
    table->m_nState = CUIJackHost::STATE_OVER;
}

CUIDiceHost* CAppDice::GetDiceHost() const {
    return static_cast<CUIDiceHost*>(m_pUIDiceHost);
}

void CAppDice::StartLiarsDice() {
    CDiceController* controller = GetController();
    controller->SetIdleTimer(false);
    if (!CMsound::IsMusicPlaying()) {
        controller->SetMusic("data_lumo/sound/bgm_dice_320kbps.mp3");
        if (m_fMusicVolume > 0.0f) {
            controller->PlayMusic(1);
        }
    }
    if (m_pUIRoomHost != nullptr && m_pUIRoomHost->IsOpen(true)) {
        // Closed with RESULT_NONE, as the room ends because the game starts and not through an
        // answer.
        m_pUIRoomHost->Close(Hollo3D::CWinUI::RESULT_NONE, false);
    }
    if (m_pUIDiceHost == nullptr) {
        m_pUIDiceHost = new CUIDiceHost();
    }
    OpenScreen(m_pUIDiceHost);
    controller->OnTableOpened();
    if (s_pServer != nullptr) {
        s_pServer->ResetTurns();
        // Wins and losses are zeroed before the first round, as the players stay on the server
        // from game to game.
        for (const auto& player : s_pServer->GetPlayers()) {
            player->m_nWin = 0;
            player->m_nLose = 0;
        }
        s_pServer->NewDiceRound();
    }
}

void CAppDice::StartLiarsDiceClient() {
    GetController()->SetIdleTimer(false);
    if (m_pUIRoomClient != nullptr && m_pUIRoomClient->IsOpen(true)) {
        m_pUIRoomClient->Close(Hollo3D::CWinUI::RESULT_NONE, false);
    }
    // The bid screen is made along with the dice screen, though it is not opened until
    // ShowDiceBid.
    if (m_pUIDiceBid == nullptr) {
        m_pUIDiceBid = new CUIDiceBid();
    }
    if (m_pUIDiceClient == nullptr) {
        m_pUIDiceClient = new CUIDiceClient();
    }
    m_pUIDiceClient->Open(true, true, false);
}

void CAppDice::AskDiceRound() {
    StartLiarsDiceClient();
    m_bDiceRoundAsked = true;
}

void CAppDice::OnDiceRound() {
    const bool asked = std::exchange(m_bDiceRoundAsked, false);
    const Hollo3D::CWinUI* front = Hollo3D::CWinUI::s_pWinStack;
    // The announcement of a round asked for here is passed over only if the dice or bid screen is
    // in front and open. With another window on top, such as a message, the dice screen is opened
    // again. The mark is cleared either way, so the next announcement counts.
    if (asked && front != nullptr && (front == m_pUIDiceClient || front == m_pUIDiceBid) && front->IsOpen(false)) {
        return;
    }
    StartLiarsDiceClient();
}

void CAppDice::ShowDiceBid() {
    if (m_pUIDiceBid == nullptr) {
        m_pUIDiceBid = new CUIDiceBid();
    }
    if (m_pUIDiceClient == nullptr) {
        m_pUIDiceClient = new CUIDiceClient();
    }
    OpenScreen(m_pUIDiceBid);
    m_pUIDiceBid->FadeTo(1, 0.0f, 1.0f, 1.0f);
    m_pUIDiceBid->ShowWidget(Hollo3D::MakeUID("turn"), true, 0.8f);
    // The player pointer is checked for null first: with no player and no turn both pointers would
    // be null and equal, and the sound would play for nobody's turn.
    if (s_pClient != nullptr && s_pClient->m_pPlayerMe != nullptr && s_pClient->m_pTurnYour == s_pClient->m_pPlayerMe) {
        PlaySound(Hollo3D::MakeUID("turn"));
    }
}

void CAppDice::ShowDiceResult(int result) {
    if (m_pUIDiceResult == nullptr) {
        m_pUIDiceResult = new CUIDiceResult();
    }
    // Brings the room screen's list up to date although the result is what opens, so the room
    // shows current players when it is seen again.
    if (m_pUIRoomClient != nullptr && s_pClient != nullptr) {
        m_pUIRoomClient->SetPlayers(s_pClient->GetPlayers());
    }
    OpenScreen(m_pUIDiceResult);
    m_pUIDiceResult->ShowResult(result);
}
