#include "platform/web/PageSession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/web/ChromiumBrowser.h"

namespace plat::web {

namespace {

// The browser's answer to a page command that needs the page's document while the next document
// is about to take its place (from the navigation's answer to its commit).
constexpr const char* kBetweenDocuments = "Not attached to an active page";

plat::Value object() {
    return plat::Value(Json::objectValue);
}

std::string pageReportScript() {
    return std::string(
               "(() => { if (window !== window.top) return; let told = false; const tell = () => { if (told) "
               "return; told = true; requestAnimationFrame(() => { told = false; ") +
           PageSession::kPageMovedBinding +
           "(''); }); };"
           " addEventListener('scroll', tell, {passive: true}); addEventListener('resize', tell);"
           " let title = null; const titled = () => { if (document.title !== title) { title = document.title; " +
           PageSession::kPageTitleBinding +
           "(title); } };"
           " const grows = new ResizeObserver(tell); const watch = () => { grows.observe(document.documentElement);"
           " if (document.body) grows.observe(document.body); titled(); new MutationObserver(titled).observe("
           "document.head || document.documentElement, {subtree: true, childList: true, characterData: true}); };"
           " if (document.readyState === 'loading') addEventListener('DOMContentLoaded', watch); else watch(); })()";
}

}  // namespace

std::vector<std::pair<std::string, plat::Value>> PageSession::setupCommands() {
    std::vector<std::pair<std::string, plat::Value>> commands;
    for (const char* name : {kPageMovedBinding, kPageTitleBinding}) {
        plat::Value binding = object();
        binding["name"] = name;
        commands.emplace_back("Runtime.addBinding", binding);
    }
    plat::Value script = object();
    script["source"] = pageReportScript();
    commands.emplace_back("Page.addScriptToEvaluateOnNewDocument", script);
    return commands;
}

std::shared_ptr<PageSession> PageSession::create(Listener& listener) {
    return std::shared_ptr<PageSession>(new PageSession(listener));
}

// Nothing here waits: the page comes ready from the browser's pages made ahead, or once the browser
// is up. A page handed to a session closed meanwhile is closed.
void PageSession::open(std::shared_ptr<ChromiumBrowser> browser) {
    m_browser = std::move(browser);
    m_opening = true;
    std::weak_ptr<PageSession> weak = shared_from_this();
    std::weak_ptr<ChromiumBrowser> weakBrowser = m_browser;
    ReadyPages::take(m_browser, [weak, weakBrowser](std::optional<ReadyPages::Page> page, const std::string& error) {
        auto self = weak.lock();
        if (!self || !self->m_browser || !self->m_opening) {
            if (auto alive = weakBrowser.lock(); page && alive) {
                plat::Value target = object();
                target["targetId"] = page->targetId;
                ReadyPages::closing(alive, false);
                alive->send("Target.closeTarget", target);
            }
            return;
        }
        if (!page) {
            self->m_listener.sessionFailed(error);
            return;
        }
        self->opened(*page);
    });
}

// Events before this are the blank page's own: the view hears none of them. A page made without
// the view's bindings and report script gets them first: the browser applies commands that meet a
// navigation only once the next document is in, too late for its report, so the page stays
// opening (its loads and commands waiting) until each is answered.
void PageSession::opened(const ReadyPages::Page& page) {
    m_mainFrame = page.targetId;
    m_session = page.sessionId;
    m_listener.sessionOpened(page);
    std::weak_ptr<PageSession> weak = shared_from_this();
    m_browser->setEventHandler(m_session, [weak](const std::string& method, const plat::Value& params) {
        if (auto self = weak.lock()) {
            self->event(method, params);
        }
    });
    if (!page.look.setup.empty()) {
        setUp();
        return;
    }
    const auto setup = setupCommands();
    auto unanswered = std::make_shared<size_t>(setup.size());
    for (const auto& [method, params] : setup) {
        m_browser->ask(
            method, params, m_session,
            [weak, unanswered, method = method](std::optional<plat::Value> result, const std::string& error) {
                auto self = weak.lock();
                if (!self || !self->m_opening) {
                    return;  // closed meanwhile
                }
                if (!result) {
                    plat::logDebug("web view: " + method + ": " + error);
                }
                if (--*unanswered == 0) {
                    self->setUp();
                }
            },
            ChromiumBrowser::kStartTimeout);
    }
}

void PageSession::setUp() {
    m_opening = false;
    m_listener.sessionSetUp();
}

void PageSession::sendWaiting() {
    for (auto& work : std::exchange(m_untilOpen, {})) {
        work();
    }
}

void PageSession::atTurnEnd(std::function<void()> work) {
    std::weak_ptr<PageSession> weak = shared_from_this();
    DispatchQueue::main().async([weak, work = std::move(work)] {
        if (weak.lock()) {
            work();
        }
    });
}

void PageSession::afterFirstPicture(std::function<void()> work) {
    if (m_awaitingFirstPicture) {
        m_untilFirstPicture.push_back(std::move(work));
    } else {
        work();
    }
}

// A page that draws nothing lets what waits go after kFirstPictureWait.
void PageSession::awaitFirstPicture() {
    m_awaitingFirstPicture = true;
    std::weak_ptr<PageSession> weak = shared_from_this();
    DispatchQueue::main().after(kFirstPictureWait, [weak, document = ++m_documentsAwaited] {
        if (auto self = weak.lock(); self && self->m_documentsAwaited == document) {
            self->firstPictureCame();
        }
    });
}

void PageSession::firstPictureCame() {
    if (!std::exchange(m_awaitingFirstPicture, false)) {
        return;
    }
    for (auto& work : std::exchange(m_untilFirstPicture, {})) {
        work();
    }
}

void PageSession::send(const std::string& method, const plat::Value& params) {
    if (m_browser && m_opening) {
        m_untilOpen.push_back([this, method, params] { send(method, params); });
    } else if (m_browser) {
        m_listener.sessionWillSend();
        if (m_browser) {
            m_browser->send(method, params, m_session);
        }
    }
}

long PageSession::ask(const std::string& method, const plat::Value& params, Answered answered,
                      std::function<void()> refused) {
    if (!m_browser) {
        return 0;
    }
    if (m_opening) {
        m_untilOpen.push_back([this, method, params, answered, refused] { ask(method, params, answered, refused); });
        return 0;
    }
    m_listener.sessionWillSend();
    if (!m_browser) {
        return 0;
    }
    std::weak_ptr<PageSession> weak = shared_from_this();
    return m_browser->ask(
        method, params, m_session,
        [weak, method, answered = std::move(answered), refused = std::move(refused)](std::optional<plat::Value> result,
                                                                                     const std::string& error) {
            auto self = weak.lock();
            if (!self || !self->m_browser) {
                return;
            }
            if (!result && refused && error == kBetweenDocuments) {
                refused();
                return;
            }
            if (!result) {
                plat::logDebug("web view: " + method + ": " + error);
            }
            answered(result);
        },
        kCommandTimeout);
}

void PageSession::askOnceIn(const std::string& method, const plat::Value& params, Answered answered,
                            std::function<bool()> stillWanted) {
    askOnceIn(method, params, std::move(answered), std::move(stillWanted), 0);
}

void PageSession::askOnceIn(const std::string& method, const plat::Value& params, Answered answered,
                            std::function<bool()> stillWanted, int refusals) {
    if (!answered) {
        answered = [](const std::optional<plat::Value>&) {};
    }
    ask(method, params, answered, [this, method, params, answered, stillWanted, refusals] {
        if (refusals >= kRefusedAsksAgain) {
            plat::logDebug("web view: " + method + ": " + kBetweenDocuments);
            answered(std::nullopt);
            return;
        }
        m_untilDocumentIn.push_back([this, method, params, answered, stillWanted, refusals] {
            if (!stillWanted || stillWanted()) {
                askOnceIn(method, params, answered, stillWanted, refusals + 1);
            }
        });
    });
}

// The signs of a new document in the page: its default context, its DOM, its load, or the main
// frame's load ending (a move that brought none ended too).
void PageSession::event(const std::string& method, const plat::Value& params) {
    if (method == "Runtime.executionContextCreated") {
        const plat::Value& context = params["context"]["auxData"];
        if (context["isDefault"].asBool() && context["frameId"].asString() == m_mainFrame) {
            documentIn();
        }
    } else if (method == "Page.domContentEventFired" || method == "Page.loadEventFired") {
        documentIn();
    } else if (method == "Page.frameStoppedLoading" && params["frameId"].asString() == m_mainFrame) {
        documentIn();
    }
    m_listener.sessionEvent(method, params);
}

void PageSession::documentIn() {
    for (auto& work : std::exchange(m_untilDocumentIn, {})) {
        work();
    }
}

long PageSession::owe(std::function<void()> none) {
    const long number = ++m_owedMade;
    m_owed[number] = std::move(none);
    return number;
}

bool PageSession::settle(long owed) {
    return m_owed.erase(owed) > 0;
}

// The page closes; the browser stays for the next web view, and makes its page now.
void PageSession::close(ReadyPages::Look look) {
    if (m_browser) {
        if (!m_session.empty()) {
            m_browser->closeSession(m_session);
        }
        if (!m_mainFrame.empty()) {
            // The next page is asked for first: it may take this one's place in its window.
            ReadyPages::expectLook(std::move(look));
            ReadyPages::closing(m_browser, true);
            plat::Value target = object();
            target["targetId"] = m_mainFrame;
            m_browser->send("Target.closeTarget", target);
        }
        m_browser.reset();
    }
    m_opening = false;
    m_untilOpen.clear();
    m_untilDocumentIn.clear();
    m_awaitingFirstPicture = false;
    m_untilFirstPicture.clear();
    // Answers still on their way are none; their callers hear so from the main queue.
    for (auto& owed : std::exchange(m_owed, {})) {
        DispatchQueue::main().async(std::move(owed.second));
    }
}

}  // namespace plat::web
