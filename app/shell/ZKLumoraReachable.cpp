/*
 * Sends one GET per check and reduces its outcome to two flags, from which reachableReturn()
 * derives the result code. A check runs from the start hook through the reset and the request to
 * the finish hook on the checker's queue. The delegate is fetched under the guard but called
 * outside it, so a hook may read the results or set another delegate.
 */
#include "app/shell/ZKLumoraReachable.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"

std::shared_ptr<ZKLumoraReachable> ZKLumoraReachable::create(std::weak_ptr<ZKLumoraReachableDelegate> delegate) {
    // The constructor is private, which rules out make_shared. Shared ownership is required, since
    // starting a check calls shared_from_this().
    return std::shared_ptr<ZKLumoraReachable>(new ZKLumoraReachable(std::move(delegate)));
}

ZKLumoraReachable::ZKLumoraReachable(std::weak_ptr<ZKLumoraReachableDelegate> delegate)
    : m_state(State{std::move(delegate)}), m_queue(plat::DispatchQueue::serial("ZKLumoraReachable")) {}

ZKLumoraReachable::~ZKLumoraReachable() {
    setDelegate({});
}

std::string ZKLumoraReachable::probeURL() {
    const auto& settings = plat::Settings::shared();
    if (plat::DeviceInfo::shared().country() == std::optional<std::string>("CN")) {
        return settings.string(plat::SettingKeys::reachabilityProbeURLCN, kDefaultProbeURLCN);
    }
    return settings.string(plat::SettingKeys::reachabilityProbeURL, kDefaultProbeURL);
}

void ZKLumoraReachable::startValidation() {
    startValidationWithURL(probeURL(), kDefaultTimeout);
}

void ZKLumoraReachable::startValidationWithURL(const std::string& url, double timeout) {
    // Runs before the reset, so inside this hook the flags still show the previous check.
    if (auto hooks = delegate()) {
        hooks->networkReachableValidationWillStart(*this);
    }
    m_state.with([](State& state) {
        state.isReachable = false;
        state.isNetworkResponsed = false;
    });

    auto request = plat::http::HttpClientRequest::get(url);
    // Every status is an answer here; only 200 counts as reachable.
    request.minStatus = 0;
    // With this range a 404 arrives as a response and not as an error.
    request.maxStatus = 999;
    request.timeout = timeout;
    request.connectTimeout = timeout;
    request.completionQueue = m_queue;
    // The request keeps the checker alive until it completes, as its owner may let go meanwhile.
    plat::http::HttpClient::send(std::move(request), [self = shared_from_this()](const plat::http::HttpResult& result) {
        // The responded flag stays false from the reset, so a time-out reads as kNotResponded.
        if (result.error) {
            self->setIsReachable(false);
        } else if (result.response.status > 0) {
            self->setIsReachable(result.response.status == 200);
            // After the hook: a read inside it sees no answer for a status other than 200.
            self->setIsNetworkResponsed(true);
        }
    });
}

// A 200 gives 2, a 404 gives 1 and a failed request gives 0. Reachable is tested first, so a 200
// already reads as 2 in the finish hook, before the responded flag is set.
int ZKLumoraReachable::reachableReturn() const {
    return m_state.with([](const State& state) {
        if (state.isReachable) {
            return kReachable;
        }
        return state.isNetworkResponsed ? kResponded : kNotResponded;
    });
}

bool ZKLumoraReachable::isReachable() const {
    return m_state.with([](const State& state) { return state.isReachable; });
}

void ZKLumoraReachable::setIsReachable(bool reachable) {
    m_state.with([reachable](State& state) { state.isReachable = reachable; });
    // Called even if the value is unchanged, since the hook marks the end of a check.
    if (auto hooks = delegate()) {
        hooks->networkReachableValidationDidFinish(*this);
    }
}

bool ZKLumoraReachable::isNetworkResponsed() const {
    return m_state.with([](const State& state) { return state.isNetworkResponsed; });
}

void ZKLumoraReachable::setIsNetworkResponsed(bool responded) {
    m_state.with([responded](State& state) { state.isNetworkResponsed = responded; });
}

std::shared_ptr<ZKLumoraReachableDelegate> ZKLumoraReachable::delegate() const {
    // The strong pointer returned keeps the delegate alive while its hook runs; it is null once
    // the delegate has gone.
    return m_state.with([](const State& state) { return state.delegate.lock(); });
}

void ZKLumoraReachable::setDelegate(std::weak_ptr<ZKLumoraReachableDelegate> delegate) {
    m_state.with([&delegate](State& state) { state.delegate = std::move(delegate); });
}
