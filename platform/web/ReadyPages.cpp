#include "platform/web/ReadyPages.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/web/ChromiumBrowser.h"

#include <deque>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

// The pages of the app's one browser at a time; a newer browser starts afresh.
struct Maker {
    std::weak_ptr<ChromiumBrowser> browser;
    unsigned long generation = 0;  // pages made for an older browser go to nobody
    bool making = false;
    std::optional<ReadyPages::Page> ready;
    std::deque<ReadyPages::Taken> takers;
    ReadyPages::Look look;  // of the pages made next
};

Maker& maker() {
    static auto* state = new Maker();  // main thread only; never destroyed
    return *state;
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

void make();
void makeAhead();

// A page made: the first taker has it, and the next is made ahead; a failure goes to every taker.
void made(unsigned long generation, std::optional<ReadyPages::Page> page, const std::string& error) {
    Maker& state = maker();
    if (generation != state.generation) {
        if (auto browser = state.browser.lock(); page && browser) {
            plat::Value target = plat::Value(Json::objectValue);
            target["targetId"] = page->targetId;
            browser->send("Target.closeTarget", target);
        }
        return;
    }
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
    make();  // for the next taker, if any
    taken(std::move(page), "");
}

// Its domains on, then its look.
void enable(const std::shared_ptr<ChromiumBrowser>& browser, unsigned long generation, ReadyPages::Page page) {
    std::vector<std::pair<const char*, plat::Value>> commands = {{"Page.enable", {}},
                                                                 {"Runtime.enable", {}},
                                                                 {"Network.enable", {}},
                                                                 {"Fetch.enable", documentRequestPatterns()}};
    if (!page.look.metrics.isNull()) {
        commands.emplace_back("Emulation.setDeviceMetricsOverride", page.look.metrics);
    }
    if (!page.look.screencast.isNull()) {
        commands.emplace_back("Page.startScreencast", page.look.screencast);
    }
    auto unanswered = std::make_shared<int>(int(commands.size()));
    for (const auto& [method, params] : commands) {
        browser->ask(
            method, params, page.sessionId,
            [generation, page, unanswered](std::optional<plat::Value> result, const std::string& error) {
                if (*unanswered <= 0) {
                    return;  // told already
                }
                if (!result) {
                    *unanswered = 0;
                    made(generation, std::nullopt, error);
                } else if (--*unanswered == 0) {
                    made(generation, page, "");
                }
            },
            ChromiumBrowser::kStartTimeout);
    }
}

void make() {
    Maker& state = maker();
    auto browser = state.browser.lock();
    if (!browser || state.making || state.takers.empty()) {
        return;
    }
    makeAhead();
}

void makeAhead() {
    Maker& state = maker();
    auto browser = state.browser.lock();
    if (!browser || state.making || state.ready) {
        return;
    }
    state.making = true;
    const unsigned long generation = state.generation;
    std::weak_ptr<ChromiumBrowser> weak = browser;
    ReadyPages::Look look = state.look;
    plat::Value target = plat::Value(Json::objectValue);
    target["url"] = "about:blank";
    target["newWindow"] = true;  // a page of its own window stays visible (and drawn) beside later ones
    browser->ask(
        "Target.createTarget", target, "",
        [generation, weak, look = std::move(look)](std::optional<plat::Value> created, const std::string& error) {
            auto browser = weak.lock();
            if (!created || !browser) {
                made(generation, std::nullopt, created ? "the browser ended" : error);
                return;
            }
            ReadyPages::Page page{(*created)["targetId"].asString(), "", look};
            plat::Value attach = plat::Value(Json::objectValue);
            attach["targetId"] = page.targetId;
            attach["flatten"] = true;
            browser->ask(
                "Target.attachToTarget", attach, "",
                [generation, weak, page](std::optional<plat::Value> attached, const std::string& error) mutable {
                    auto browser = weak.lock();
                    if (!attached || !browser) {
                        made(generation, std::nullopt, attached ? "the browser ended" : error);
                        return;
                    }
                    page.sessionId = (*attached)["sessionId"].asString();
                    browser->setEventHandler(page.sessionId, nullptr);  // answers come; events are dropped
                    enable(browser, generation, page);
                },
                ChromiumBrowser::kStartTimeout);
        },
        ChromiumBrowser::kStartTimeout);
}

// A newer browser starts afresh: takers still waiting on the older one fail.
void useBrowser(const std::shared_ptr<ChromiumBrowser>& browser) {
    Maker& state = maker();
    if (state.browser.lock() == browser) {
        return;
    }
    ++state.generation;
    state.making = false;
    state.ready.reset();
    auto waiting = std::exchange(state.takers, {});
    state.browser = browser;
    for (auto& earlier : waiting) {
        earlier(std::nullopt, "the browser ended");
    }
}

}  // namespace

void ReadyPages::take(const std::shared_ptr<ChromiumBrowser>& browser, Taken taken) {
    useBrowser(browser);
    Maker& state = maker();
    if (auto page = std::exchange(state.ready, std::nullopt)) {
        DispatchQueue::main().async([page = std::move(*page), taken = std::move(taken)] { taken(page, ""); });
        return;
    }
    state.takers.push_back(std::move(taken));
    make();
}

void ReadyPages::prepare(const std::shared_ptr<ChromiumBrowser>& browser) {
    useBrowser(browser);
    makeAhead();
}

void ReadyPages::expectLook(Look look) {
    maker().look = std::move(look);
}

bool ReadyPages::hasReadyPage(const std::shared_ptr<ChromiumBrowser>& browser) {
    return maker().browser.lock() == browser && maker().ready.has_value();
}

}  // namespace plat::web
