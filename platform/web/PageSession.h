#pragma once
// Owns a web view's page session in its browser: the page taken from the browser's pages made ahead
// (or made once the browser is up), set up with the view's bindings and report script, the commands
// sent and asked on it, and the answers owed to the view's callers. Nothing here waits: commands
// given while the page opens go once it is set up, in order; an answer runs on the main queue while
// the session is open. While a new document is about to take the page's place, the page refuses
// what needs its document: askOnceIn() asks again once it is in (the next sign of it).

#include "platform/foundation/Value.h"
#include "platform/web/ReadyPages.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class ChromiumBrowser;

class PageSession : public std::enable_shared_from_this<PageSession> {
public:
    // How long a page command, a script included, may take to answer.
    static constexpr double kCommandTimeout = 10.0;
    // How often an ask the page refused between two documents goes again.
    static constexpr int kRefusedAsksAgain = 4;
    // The bindings the page's report script calls: it scrolled, resized or grew by itself (once a
    // frame at most); its title, once its document is parsed and whenever it changes. Top frame only.
    static constexpr const char* kPageMovedBinding = "lumoraPageMoved";
    static constexpr const char* kPageTitleBinding = "lumoraPageTitle";

    // What the session tells its view, on the main queue.
    class Listener {
    public:
        // The page is the session's; its set-up commands are on their way.
        virtual void sessionOpened(const ReadyPages::Page& page) = 0;
        // The page is set up: commands go from now on (sendWaiting() sends those given meanwhile).
        virtual void sessionSetUp() = 0;
        virtual void sessionFailed(const std::string& error) = 0;
        // An event of the page, or ChromiumBrowser::kBrowserEnded.
        virtual void sessionEvent(const std::string& method, const plat::Value& params) = 0;
        // Something is about to be sent: what must go first goes now.
        virtual void sessionWillSend() = 0;

    protected:
        ~Listener() = default;
    };

    using Answered = std::function<void(const std::optional<plat::Value>& result)>;

    static std::shared_ptr<PageSession> create(Listener& listener);
    // The page's bindings and report script, before its first document.
    static std::vector<std::pair<std::string, plat::Value>> setupCommands();

    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    // Starts opening a page of the browser.
    void open(std::shared_ptr<ChromiumBrowser> browser);

    // The browser process, null once closed.
    const std::shared_ptr<ChromiumBrowser>& browser() const { return m_browser; }
    const std::string& id() const { return m_session; }
    const std::string& mainFrame() const { return m_mainFrame; }
    // On its way, or being set up: commands wait.
    bool isOpening() const { return m_opening; }

    void send(const std::string& method, const plat::Value& params = plat::Value());
    // Asks the page; `answered` runs on the main queue while the session is open. A page whose next
    // document is about to take its place refuses what needs its document: `refused` then runs
    // instead, if given. Returns the command's id (0: not sent).
    long ask(const std::string& method, const plat::Value& params, Answered answered,
             std::function<void()> refused = nullptr);
    // Asks as ask() does; one the page refuses as its next document comes in goes again once that
    // is in, if still wanted, kRefusedAsksAgain times at most (then `answered`, if given, hears none).
    void askOnceIn(const std::string& method, const plat::Value& params, Answered answered = nullptr,
                   std::function<bool()> stillWanted = nullptr);
    // Sends what was given while the page was being set up, in order.
    void sendWaiting();
    // Runs `work` at the end of the main queue's turn, while the session lives.
    void atTurnEnd(std::function<void()> work);

    // An answer owed to a caller: close() gives it `none` from the main queue. Returns its number.
    long owe(std::function<void()> none);
    // Whether the answer numbered so is still owed; it no longer is.
    bool settle(long owed);

    // The page closes (the browser makes the next page in `look`); nothing is sent any more, and
    // the answers owed are none.
    void close(ReadyPages::Look look);

private:
    explicit PageSession(Listener& listener) : m_listener(listener) {}
    void opened(const ReadyPages::Page& page);
    void setUp();
    void askOnceIn(const std::string& method, const plat::Value& params, Answered answered,
                   std::function<bool()> stillWanted, int refusals);
    void event(const std::string& method, const plat::Value& params);
    void documentIn();

    std::shared_ptr<ChromiumBrowser> m_browser;
    Listener& m_listener;
    std::string m_session;
    std::string m_mainFrame;
    bool m_opening = false;                                // the page is on its way, or being set up
    std::vector<std::function<void()>> m_untilOpen;        // commands given meanwhile, in order
    std::vector<std::function<void()>> m_untilDocumentIn;  // asks the page refused as it changed documents
    std::map<long, std::function<void()>> m_owed;          // answers on their way, by number: what close() gives
    long m_owedMade = 0;
};

}  // namespace plat::web
