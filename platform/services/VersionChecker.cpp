/*
 * Fetches the published version, compares it with the bundle's and tells the delegate.
 * checkVersion() sends the request, finish() reads the answer, and what goes wrong on the way ends
 * in fail(). m_task is set while a request is out and keeps a second one from starting. The
 * request's callback holds the checker weakly, so dropping the checker drops the result.
 */
#include "platform/services/VersionChecker.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"

#include <cctype>
#include <vector>

namespace plat::services {

namespace {

// "1.2.10" gives 1, 2, 10, while "1.2b" and "1..2" give nothing. At most nine digits a part keeps
// std::stol in range even where long has 32 bits.
std::optional<std::vector<long>> numbers(const std::string& version) {
    std::vector<long> parts;
    size_t at = 0;
    // "<=" lets the empty part after a last dot be seen: for "1." the second round starts at 2,
    // the string's size, and refuses it. An empty string is refused the same way.
    while (at <= version.size()) {
        size_t dot = version.find('.', at);
        std::string part = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); })) {
            return std::nullopt;
        }
        parts.push_back(std::stol(part));
        if (dot == std::string::npos) {
            break;
        }
        at = dot + 1;
    }
    return parts;
}

plat::Error checkError(const std::string& text) {
    return plat::Error{"VersionCheckErrorDomain", 1, plat::localized(text), plat::Value()};
}

}  // namespace

// Waiting a turn lets the caller keep the checker and set another delegate before the question is
// put. Without a delegate it checks; a checker dropped by then does nothing.
std::shared_ptr<VersionChecker> VersionChecker::create(std::weak_ptr<VersionCheckerDelegate> delegate) {
    std::shared_ptr<VersionChecker> checker(new VersionChecker());
    checker->m_delegate = std::move(delegate);
    DispatchQueue::main().async([weak = std::weak_ptr<VersionChecker>(checker)] {
        auto self = weak.lock();
        auto d = self ? self->delegate() : nullptr;
        if (self && (!d || d->versionCheckerShouldCheck(*self))) {
            self->checkVersion();
        }
    });
    return checker;
}

std::optional<int> VersionChecker::compareVersions(const std::string& a, const std::string& b) {
    auto left = numbers(a);
    auto right = numbers(b);
    if (!left || !right) {
        return std::nullopt;
    }
    // Numbers, not text, are compared, so "1.10" is above "1.9". The shorter list is filled up
    // with zeros, which makes "1.2" equal to "1.2.0".
    for (size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
        long x = i < left->size() ? (*left)[i] : 0;
        long y = i < right->size() ? (*right)[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

void VersionChecker::checkVersion() {
    std::string url = plat::Settings::shared().string(plat::SettingKeys::versionCheckURL);
    if (url.empty()) {
        // This failure reaches the delegate before checkVersion() returns, unlike those of the
        // request.
        fail(checkError("No address to check the version at."));
        return;
    }
    if (m_task) {
        return;  // a check is under way
    }
    auto request = plat::http::HttpClientRequest::get(url);
    request.timeout = 30;
    m_task = plat::http::HttpClient::send(request, [weak = weak_from_this()](const plat::http::HttpResult& result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared before the delegate hears anything, so it can start another check from its
        // callback.
        self->m_task.reset();
        if (result.error) {
            self->fail(*result.error);
        } else if (long(result.response.body.size()) > kMaximumAnswerBytes) {
            self->fail(checkError("The version answer is too large."));
        } else {
            self->finish(std::string(result.response.body.begin(), result.response.body.end()));
        }
    });
}

void VersionChecker::finish(const std::string& body) {
    auto answer = plat::parseJson(body, true);
    const plat::Value* results = answer ? plat::findMember(*answer, "results") : nullptr;
    // Each missing or wrongly shaped step gives null, so the one test of the order below covers
    // bad JSON, an empty "results" and a version that is not a string. A bundle version that is
    // not dotted numbers ends there too.
    const plat::Value* version =
        results && results->isArray() && !results->empty() ? plat::findMember((*results)[0], "version") : nullptr;
    std::string current = plat::Bundle::main().infoDictionary().get("CFBundleShortVersionString", "").asString();
    auto order = version && version->isString() ? compareVersions(version->asString(), current) : std::nullopt;
    if (!order) {
        fail(checkError("The version answer could not be read."));
        return;
    }
    auto d = delegate();
    // An older published version counts as no news, just like an equal one. With "2.1" published
    // and "2.0.5" installed, the second numbers decide, 1 against 0, and the order is 1.
    if (*order <= 0) {
        if (d) {
            d->versionCheckerDidNotDetectNewVersion(*this);
        }
        return;
    }
    std::string newer = version->asString();
    if (d) {
        d->versionCheckerDidDetectNewVersion(*this, newer);
    }
    // With no delegate to ask, the alert is shown.
    if (!d || d->versionCheckerShouldDisplayUpdate(*this, newer)) {
        // Shown on the main queue after this returns, with the app's one "OK" button.
        plat::DispatchQueue::main().async(
            [title = plat::localized("Update Available"),
             message = plat::localized("A new version of the app is available:") + " " + newer] {
                plat::showAlert(title, message, plat::localized("OK"));
            });
    }
}

void VersionChecker::fail(const plat::Error& error) {
    if (auto d = delegate()) {
        d->versionCheckerDidFail(*this, error);
    }
}

}  // namespace plat::services
