#pragma once
// The game application: loads the game's resources, owns its screens and both peers, pumps the
// peers once a frame (so every packet is handled between frames, on the main loop), moves between
// screens and asks questions in message boxes. While a host screen is open each frame also draws
// the table into a 1280 x 720 target and hands it to the controller for the TV. One application
// per start of the game; main thread, except StartClient and StartHost, which start-up threads
// may run while the main loop goes on.

#include "game/SDataApp.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/ui/CWinUI.h"
#include "platform/core/Farewells.h"

#include <cstdint>
#include <optional>
#include <string>

class CDiceClient;
class CDiceController;
class CDiceServer;
class CUIBase;
class CUIDiceBid;
class CUIDiceClient;
class CUIDiceHost;
class CUIDiceResult;
class CUIJackClient;
class CUIJackHost;
class CUIJackResultClient;
class CUIJackMessage;
class CUILobby;
class CUIMessage;
class CUIRoomClient;
class CUIRoomHost;
class IGameView;

class CAppDice : public Hollo3D::CAppEngine, public SDataApp {
public:
    // A message box's close action: gets the UID of the pressed button. Plain function pointers,
    // so an action can be told by identity.
    using CloseAction = Hollo3D::CWinUI::CloseCallback;

    static constexpr unsigned short kClientPortFirst = 55001;
    static constexpr unsigned short kClientPortLast = 55010;
    static constexpr unsigned short kHostPort = 55015;
    static constexpr unsigned short kHostConnections = 6;
    static constexpr int kFrameWidth = 1280;
    static constexpr int kFrameHeight = 720;
    static constexpr uint32_t kFrameFlags = SFrameBuffer::FBO_COLOR_TEXTURE | SFrameBuffer::FBO_DEPTH_BUFFER;

    // Sets the engine up on the 2D engine's view, makes the controller (for `view`, which may be
    // null) when none exists, then the application, and initialises it.
    static CAppDice* CreateGameApp(IGameView* view);
    ~CAppDice() override;

    void OnInit() override;
    // The client's peer, the host's peer, then the engine.
    void Update(double dt) override;
    void Render() override;
    // A change of the table waits for the TV, which can now take it.
    bool MustDrawFrame() const override;
    void OnPause(bool paused) override;
    void PlaySound(uint32_t uid) override;
    void OnWidgetSound(Hollo3D::CWidget* widget) override;
    // Leaves the game: the screen may sleep, the game pauses, the director ends on its next loop
    // (the frame loop woken for it). A quit waits until the application is freed, its peers'
    // goodbyes on their way.
    static void ExitDuvoReve();

    // The client on the first free port of 55001 to 55010; none free leaves it unstarted.
    void StartClient();
    // The host for the chosen game on 55015, its password the game's name and the version text.
    void StartHost();
    // The peer starts of StartClient and StartHost alone, on a peer no other thread sees: made
    // when null, started, logged. Any thread.
    static CDiceClient* StartClientPeer(CDiceClient* client);
    static CDiceServer* StartHostPeer(CDiceServer* server, const std::string& gameCode);
    // The rest, on the main loop: the peer becomes the application's, its list emptied; the host
    // also sets the hosting flag and a new round count.
    void PublishClient(CDiceClient* client);
    void PublishHost(CDiceServer* server);
    // A host peer that runs is published; one that could not start is let go and nothing is
    // announced (FailHost). True when published.
    bool PublishStartedHost(CDiceServer* server);
    // The host could not start (its port taken, or any other failure): the TV released, the lobby
    // opened and the common box saying so over it.
    void FailHost();
    // Takes the host peer out of the frame pump while a start-up thread starts it.
    static CDiceServer* TakeHost();
    bool IsHostActive() const;
    // The host advertisement before the player count is filled in: "LDx6Liar's Dice",
    // "BJx6Black Jack", or empty for another game.
    std::string GetHostPingPong() const;

    // Releases the TV, stops the music, stops the host's peer (its own client leaving first),
    // empties the window stack and opens the lobby, scanning afresh. These three end any Black
    // Jack game of the handset.
    void GoLobby();
    // The host's room reopened to logins and its waiting room opened with the host's players.
    void GoRoomHost();
    // Not hosting; the client waiting room opened with no host text and the client's players.
    void GoRoomClient();

    // A player leaves the table: the hosting handset's Black Jack game ends with its standings;
    // otherwise the handset leaves its game (a host ends it for everybody) for the lobby.
    void LeaveTable();

    // The common box with a title and a text; its yes button shows only for an action other than
    // CallbackDisconnect.
    void ShowMessage(CloseAction action, const char* title, const char* text);
    // The Black Jack box: with an action a question (yes, no), without one a wait.
    void ShowJackMessage(CloseAction action, const char* text);
    // Closes the Black Jack box from code: nobody answered it, so its action does not run. Only
    // the box asking `question` (if given) closes.
    void CloseJackMessage(CloseAction question = nullptr);
    // Close actions.
    static void CallbackDisconnect(int uid);
    static void OnExitAnswer(int uid);
    // The Black Jack player screen opened over the windows below (kept updating, not drawn) for a
    // new hand; made on first use.
    void StartBlackJackClient();
    // The hosting handset's player screen opened for the first hand as it starts the game.
    void AskJackHand();
    // A new hand arrived: the player screen opens for it, unless this handset already opened it
    // for the hand it asked for.
    void OnJackNewHand();
    // Close actions of the player screen's questions: insurance taken or refused, and another
    // card asked for on 21 or a stand.
    static void OnInsuranceAnswer(int uid);
    static void OnHitAnswer(int uid);

    // Black Jack on the host: the table opened over the host room and a first hand dealt from a
    // fresh shoe.
    void StartBlackJack();
    // This handset's standing (rank from 1) on its result screen; the player screen's hand reset
    // for a new game.
    void ShowJackResult(int rank, int32_t money, int32_t gain);
    // While hosting Black Jack with its table open: the standings filled and the game over.
    void CloseJackTable();
    // The Black Jack table, when one was made.
    CUIJackHost* JackHost() const;
    // Liar's Dice. The host's table opened in place of its waiting room and a round started on
    // every handset, the players' wins and losses cleared.
    void StartLiarsDice();
    // The shake screen opened over the windows below (kept updating, not drawn); the player
    // screens made on first use.
    void StartLiarsDiceClient();
    // The hosting handset's player screens opened as it asks for a round ("play", "agai").
    void AskDiceRound();
    // A round arrived: the shake screen opens, unless this handset asked for the round and its
    // player is already shaking or bidding.
    void OnDiceRound();
    // The bid screen faded in over the shake screen; "turn" plays when the turn is this handset's.
    void ShowDiceBid();
    // The result screen: 1 won, 0 lost, 2 somebody else's challenge.
    void ShowDiceResult(int result);
    // The Liar's Dice table, null until the host first starts the game.
    CUIDiceHost* GetDiceHost() const;

    // The open host screen whose picture the TV shows, or null.
    CUIBase* TableScreen() const;
    // While a host screen is open (false when none is): a table whose picture differs from the one
    // the TV has last been sent is drawn into the TV target, read back and sent, once the TV can
    // take a frame (CDiceController::CanSendFrame); until then the change waits. Walked to see
    // whether the frame's picture changes, the table is drawn (with nothing reaching a pixel) and
    // nothing is sent.
    bool SendTableFrame();
    // The TV gets the table again at the next frame, changed or not (a display started anew).
    void ResendTable();
    // The last table frame over the handset's screen, at 1.5 times the frame's width.
    void DrawTablePreview();

    static CAppDice* GetApp() { return s_pApp; }
    static CDiceController* GetController();
    static CDiceServer* GetHost() { return s_pServer; }
    static CDiceClient* GetClient() { return s_pClient; }
    // The game's dotted version, "M.mmm.ppp".
    static const char* GetVersion() { return s_szVersion; }
    static SFrameBuffer& GetTableTarget() { return s_fboTable; }

    CUIMessage* m_pUIMessage = nullptr;          // owned, made on first use
    CUIJackMessage* m_pUIJackMessage = nullptr;  // owned, made on first use
    // Host screens, in the order the TV frame looks for them; owned. Their screens set them.
    CUIBase* m_pUIDiceHost = nullptr;
    CUIBase* m_pUIJackHost = nullptr;
    CUIRoomHost* m_pUIRoomHost = nullptr;
    CUILobby* m_pUILobby = nullptr;                        // owned, made at start
    CUIRoomClient* m_pUIRoomClient = nullptr;              // owned, made at start
    CUIJackClient* m_pUIJackClient = nullptr;              // owned; its card pictures serve every hand view
    CUIJackResultClient* m_pUIJackResultClient = nullptr;  // owned, made on the first result
    CUIDiceClient* m_pUIDiceClient = nullptr;              // owned, the Liar's Dice shake screen
    CUIDiceBid* m_pUIDiceBid = nullptr;                    // owned
    CUIDiceResult* m_pUIDiceResult = nullptr;              // owned
    char m_gameCode[4] = {'L', 'D', '-', '-'};             // "LD--" or "BJ--"; the lobby sets it
    std::string m_strPlayerName;
    uint32_t m_nRound = 0;
    uint8_t m_bHosting = 0;
    bool m_bDiceRoundAsked = false;       // the player screens opened ahead of the round asked for
    bool m_bJackHandAsked = false;        // the player screen opened ahead of the hand asked for
    TextureDescription m_texFrame;        // the last table frame, bottom row first
    std::optional<uint64_t> m_tableSent;  // the picture of the table the TV was sent last, when known
    bool m_bTableWaiting = false;         // a change of the table waits until the TV can take it
    plat::Farewells::Token m_leaving;     // held from ExitDuvoReve until the peers are handed their goodbyes

    // Set at program start, cleared by each application; a set flag shows the table frame on the
    // handset too.
    static inline uint8_t s_bPreview = 1;

private:
    CAppDice();

    // Draws the host screen into the TV target at its own size; with `readBack` the frame record
    // then holds its pixels.
    void DrawTable(CUIBase& screen, bool readBack);
    // The fingerprint of the table's drawing (plat::gl::FrameFingerprint); none without a watch.
    std::optional<uint64_t> TablePicture(CUIBase& screen);

    // Empties the engine's open-window stack.
    static void ClearWindowStack();
    // The Black Jack game is over for this handset, however it ended (the host's ranks, a quit,
    // a lost host): the player screen's next hand starts a new game, with the start money.
    void EndJackGame();
    // Writes "M.mmm.ppp" from the bundle's short version string.
    static void WriteVersion();
    // The game's resource folder, searched by the engine's file utilities.
    static void AddGameSearchPath();

    static inline CAppDice* s_pApp = nullptr;
    static inline CDiceServer* s_pServer = nullptr;  // owned by the application
    static inline CDiceClient* s_pClient = nullptr;  // owned by the application
    static inline SFrameBuffer s_fboTable;           // the TV target
    // Room for three numbers of any size: "M.mmm.ppp" is cut at no digit.
    static inline char s_szVersion[40] = {};
};
