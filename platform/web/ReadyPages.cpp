#include "platform/web/ReadyPages.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/web/ChromiumBrowser.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

// The pages of one browser: they belong to it, and go with it.
struct Maker {
    std::weak_ptr<ChromiumBrowser> browser;
    bool making = false;
    std::optional<ReadyPages::Page> ready;
    int open = 0;  // pages handed over and not closed yet
    std::deque<ReadyPages::Taken> takers;
};

// Main thread only; never destroyed.
std::map<const ChromiumBrowser*, Maker>& makers() {
    static auto* state = new std::map<const ChromiumBrowser*, Maker>();
    return *state;
}

ReadyPages::Look& nextLook() {
    static auto* look = new ReadyPages::Look();  // of the pages made next, whichever browser
    return *look;
}

// The browser's pages; a browser that has gone (or ended) takes its own with it, and its waiting
// takers hear so.
Maker* makerOf(const std::shared_ptr<ChromiumBrowser>& browser) {
    auto& all = makers();
    for (auto entry = all.begin(); entry != all.end();) {
        auto owner = entry->second.browser.lock();
        if (owner && owner->isRunning()) {
            ++entry;
            continue;
        }
        const std::string why = owner && !owner->endReason().empty() ? owner->endReason() : "the browser ended";
        for (auto& taken : entry->second.takers) {
            DispatchQueue::main().async([taken = std::move(taken), why] { taken(std::nullopt, why); });
        }
        entry = all.erase(entry);
    }
    if (!browser || !browser->isRunning()) {
        return nullptr;
    }
    Maker& maker = all[browser.get()];
    maker.browser = browser;
    return &maker;
}

// Page and frame document requests pause for the page's web view.
plat::Value documentRequestPatterns() {
    plat::Value pattern = plat::Value(Json::objectValue);
    pattern["urlPattern"] = "*";
    pattern["resourceType"] = "Document";
    pattern["requestStage"] = "Request";
    plat::Value fetch = plat::Value(Json::objectValue);
    fetch["patterns"].append(pattern);
    return fetch;
}

void make(const std::shared_ptr<ChromiumBrowser>& browser);
void makeAhead(const std::shared_ptr<ChromiumBrowser>& browser, bool besideClosingPage = false);

// A page made: the first taker has it, and the next is made ahead; a failure goes to every taker.
void made(const std::weak_ptr<ChromiumBrowser>& weak, std::optional<ReadyPages::Page> page, const std::string& error) {
    auto browser = weak.lock();
    Maker* maker = makerOf(browser);
    if (!maker) {
        return;  // the browser ended: its takers heard so
    }
    Maker& state = *maker;
    state.making = false;
    if (!page) {
        for (auto& taken : std::exchange(state.takers, {})) {
            taken(std::nullopt, error);
        }
        return;
    }
    if (state.takers.empty()) {
        state.ready = std::move(page);
        return;
    }
    auto taken = std::move(state.takers.front());
    state.takers.pop_front();
    ++state.open;
    make(browser);  // for the next taker, if any
    taken(std::move(page), "");
}

// Its domains on, then its look. The browser's first page also asks the user agent its pages
// report, before a web view has it: no navigation meets the question.
void enable(const std::shared_ptr<ChromiumBrowser>& browser, ReadyPages::Page page) {
    std::vector<std::pair<std::string, plat::Value>> commands = {{"Page.enable", {}},
                                                                 {"Runtime.enable", {}},
                                                                 {"Network.enable", {}},
                                                                 {"Fetch.enable", documentRequestPatterns()}};
    const size_t agentAsk = browser->pageUserAgent().empty() ? commands.size() : size_t(-1);
    if (agentAsk == commands.size()) {
        commands.emplace_back("Runtime.evaluate", ChromiumBrowser::evaluateParams("navigator.userAgent"));
    }
    commands.insert(commands.end(), page.look.setup.begin(), page.look.setup.end());
    if (!page.look.metrics.isNull()) {
        commands.emplace_back("Emulation.setDeviceMetricsOverride", page.look.metrics);
    }
    if (!page.look.screencast.isNull()) {
        commands.emplace_back("Page.startScreencast", page.look.screencast);
    }
    auto unanswered = std::make_shared<int>(int(commands.size()));
    std::weak_ptr<ChromiumBrowser> weak = browser;
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto& [method, params] = commands[i];
        const bool agent = i == agentAsk;
        browser->ask(
            method, params, page.sessionId,
            [weak, page, unanswered, agent](std::optional<plat::Value> result, const std::string& error) {
                if (*unanswered <= 0) {
                    return;  // told already
                }
                if (!result) {
                    *unanswered = 0;
                    made(weak, std::nullopt, error);
                    return;
                }
                if (auto owner = weak.lock(); agent && owner && (*result)["result"]["type"].asString() == "string") {
                    owner->setPageUserAgent((*result)["result"]["value"].asString());
                }
                if (--*unanswered == 0) {
                    made(weak, page, "");
                }
            },
            ChromiumBrowser::kStartTimeout);
    }
}

void make(const std::shared_ptr<ChromiumBrowser>& browser) {
    Maker* state = makerOf(browser);
    if (!state || state->making || state->takers.empty()) {
        return;
    }
    makeAhead(browser);
}

// A page open meanwhile stays visible (and drawn) beside the new one in a window of its own. With
// none open, the new page takes the place of the one closing in its window, where its documents
// come in sooner; one the browser will not put there (that window has gone) gets its own.
void createPage(const std::shared_ptr<ChromiumBrowser>& browser, bool ownWindow,
                std::function<void(std::optional<plat::Value> created, const std::string& error)> done) {
    plat::Value target = plat::Value(Json::objectValue);
    target["url"] = "about:blank";
    target["newWindow"] = ownWindow;
    std::weak_ptr<ChromiumBrowser> weak = browser;
    browser->ask(
        "Target.createTarget", target, "",
        [weak, ownWindow, done = std::move(done)](std::optional<plat::Value> created, const std::string& error) {
            if (auto browser = weak.lock(); !created && !ownWindow && browser && browser->isRunning()) {
                createPage(browser, true, done);
                return;
            }
            done(std::move(created), error);
        },
        ChromiumBrowser::kStartTimeout);
}

void makeAhead(const std::shared_ptr<ChromiumBrowser>& browser, bool besideClosingPage) {
    Maker* state = makerOf(browser);
    if (!state || state->making || state->ready) {
        return;
    }
    state->making = true;
    std::weak_ptr<ChromiumBrowser> weak = browser;
    ReadyPages::Look look = nextLook();
    createPage(browser, !besideClosingPage || state->open > 0,
               [weak, look = std::move(look)](std::optional<plat::Value> created, const std::string& error) {
                   auto browser = weak.lock();
                   if (!created || !browser) {
                       made(weak, std::nullopt, created ? "the browser ended" : error);
                       return;
                   }
                   ReadyPages::Page page{(*created)["targetId"].asString(), "", look};
                   plat::Value attach = plat::Value(Json::objectValue);
                   attach["targetId"] = page.targetId;
                   attach["flatten"] = true;
                   browser->ask(
                       "Target.attachToTarget", attach, "",
                       [weak, page](std::optional<plat::Value> attached, const std::string& error) mutable {
                           auto browser = weak.lock();
                           if (!attached || !browser) {
                               made(weak, std::nullopt, attached ? "the browser ended" : error);
                               return;
                           }
                           page.sessionId = (*attached)["sessionId"].asString();
                           browser->setEventHandler(page.sessionId, nullptr);  // answers come; events are dropped
                           enable(browser, page);
                       },
                       ChromiumBrowser::kStartTimeout);
               });
}

}  // namespace

void ReadyPages::take(const std::shared_ptr<ChromiumBrowser>& browser, Taken taken) {
    Maker* state = makerOf(browser);
    if (!state) {
        DispatchQueue::main().async([taken = std::move(taken)] { taken(std::nullopt, "the browser ended"); });
        return;
    }
    if (auto page = std::exchange(state->ready, std::nullopt)) {
        ++state->open;
        DispatchQueue::main().async([page = std::move(*page), taken = std::move(taken)] { taken(page, ""); });
        return;
    }
    state->takers.push_back(std::move(taken));
    make(browser);
}

void ReadyPages::closing(const std::shared_ptr<ChromiumBrowser>& browser, bool makeNext) {
    Maker* state = makerOf(browser);
    if (!state) {
        return;
    }
    if (state->open > 0) {
        --state->open;
    }
    if (makeNext) {
        makeAhead(browser, true);
    }
}

void ReadyPages::prepare(const std::shared_ptr<ChromiumBrowser>& browser) {
    makeAhead(browser);
}

void ReadyPages::expectLook(Look look) {
    nextLook() = std::move(look);
}

bool ReadyPages::hasReadyPage(const std::shared_ptr<ChromiumBrowser>& browser) {
    Maker* state = makerOf(browser);
    return state && state->ready.has_value();
}

}  // namespace plat::web
