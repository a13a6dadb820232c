#include "app/shell/ZKLumoraReachable.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"

std::shared_ptr<ZKLumoraReachable> ZKLumoraReachable::create(std::weak_ptr<ZKLumoraReachableDelegate> delegate) {
    return std::shared_ptr<ZKLumoraReachable>(new ZKLumoraReachable(std::move(delegate)));
}

ZKLumoraReachable::ZKLumoraReachable(std::weak_ptr<ZKLumoraReachableDelegate> delegate)
    : m_delegate(std::move(delegate)), m_queue(plat::DispatchQueue::serial("ZKLumoraReachable")) {}

ZKLumoraReachable::~ZKLumoraReachable() {
    setDelegate({});
}

std::string ZKLumoraReachable::probeURL() {
    const auto& settings = plat::Settings::shared();
    if (plat::DeviceInfo::shared().country() == std::optional<std::string>("CN")) {
        return settings.string(kProbeURLSettingCN, kDefaultProbeURLCN);
    }
    return settings.string(kProbeURLSetting, kDefaultProbeURL);
}

void ZKLumoraReachable::startValidation() {
    startValidationWithURL(probeURL(), kDefaultTimeout);
}

void ZKLumoraReachable::startValidationWithURL(const std::string& url, double timeout) {
    if (auto hooks = delegate()) {
        hooks->networkReachableValidationWillStart(*this);
    }
    m_isReachable = false;
    m_isNetworkResponsed = false;

    auto request = plat::http::HttpClientRequest::get(url);
    // Every status is an answer here; only 200 counts as reachable.
    request.minStatus = 0;
    request.maxStatus = 999;
    request.timeout = timeout;
    request.connectTimeout = timeout;
    request.completionQueue = m_queue;
    // The request keeps the checker alive until it completes, as its owner may let go meanwhile.
    plat::http::HttpClient::send(std::move(request), [self = shared_from_this()](const plat::http::HttpResult& result) {
        if (result.error) {
            self->setIsReachable(false);
        } else if (result.response.status > 0) {
            self->setIsReachable(result.response.status == 200);
            self->m_isNetworkResponsed = true;
        }
    });
}

int ZKLumoraReachable::reachableReturn() const {
    if (m_isReachable) {
        return kReachable;
    }
    return m_isNetworkResponsed ? kResponded : kNotResponded;
}

void ZKLumoraReachable::setIsReachable(bool reachable) {
    m_isReachable = reachable;
    if (auto hooks = delegate()) {
        hooks->networkReachableValidationDidFinish(*this);
    }
}

std::shared_ptr<ZKLumoraReachableDelegate> ZKLumoraReachable::delegate() const {
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void ZKLumoraReachable::setDelegate(std::weak_ptr<ZKLumoraReachableDelegate> delegate) {
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}
