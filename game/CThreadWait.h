#pragma once
// The start-up threads: a short-lived thread starts the host's or the client's peer so the screen
// keeps drawing meanwhile, with the busy indicator up. The thread only starts the peer, which no
// other thread sees until then; every step on the game's state (the peer made the application's,
// the own client joining, the next screen, the indicator) follows on the main loop.

#include "platform/core/Thread.h"

#include <string>

class CDiceClient;
class CDiceServer;

class CThreadWait {
public:
    // Main thread. The host waiting room made when missing and set up for the chosen game,
    // "Start Host..." shown, the host's peer started on a thread; then the own client joins it at
    // 127.0.0.1:55015 and the host waiting room opens. A host that could not start is announced
    // nowhere and joined by nobody: the lobby says so (CAppDice::FailHost).
    static void StartHostThread();
    // Main thread. "Start Client...", the client's peer started on a thread; then the lobby.
    static void StartClientThread();

    // The thread bodies.
    static void FuncHost(CDiceServer* server, const std::string& gameCode);
    static void FuncClient(CDiceClient* client);

    // Waits until the last start-up thread has ended; its main-loop steps run on the next frame.
    static void Join();

private:
    static void Start(const char* name, std::function<void()> body);

    static inline plat::Thread s_thread;  // the last start-up thread; the next start joins it
    static inline int s_nThreads = 0;
};
