#include "app/shell/ZKHostControlController.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"

#include <algorithm>
#include <optional>

std::shared_ptr<ZKHostControlController> ZKHostControlController::create(const std::string& role) {
    return std::shared_ptr<ZKHostControlController>(new ZKHostControlController(role));
}

ZKHostControlController::~ZKHostControlController() {
    if (auto alert = std::move(m_alert)) {
        plat::DispatchQueue::main().async([alert] { alert->dismissWithClickedButtonIndex(0, true); });
    }
}

std::string ZKHostControlController::role() const {
    std::lock_guard lock(m_mutex);
    return m_role;
}

void ZKHostControlController::setRole(const std::string& role) {
    std::lock_guard lock(m_mutex);
    m_role = role;
}

bool ZKHostControlController::allowToControl() const {
    return role() == kHostRole;
}

void ZKHostControlController::requestFromClient(const std::string& clientIP, const std::string& clientName,
                                                ZKHostControlRequest::Completion completion) {
    {
        std::lock_guard lock(m_mutex);
        if (m_role != kHostRole) {
            return;
        }
        if (std::find(m_queue.begin(), m_queue.end(), clientIP) == m_queue.end()) {
            m_queue.push_back(clientIP);
        }
        m_requests.insert_or_assign(clientIP, ZKHostControlRequest(clientIP, clientName, std::move(completion)));
    }
    checkRequest();
}

void ZKHostControlController::requestCancelFromClient(const std::string& clientIP) {
    {
        std::lock_guard lock(m_mutex);
        if (m_role != kHostRole) {
            return;
        }
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), clientIP), m_queue.end());
        m_requests.erase(clientIP);
    }
    plat::DispatchQueue::main().async([weak = weak_from_this(), clientIP] {
        auto self = weak.lock();
        if (!self || !self->m_alert || self->m_currentIP != clientIP) {
            return;
        }
        // Closing by code runs no answer: the withdrawn guest hears nothing.
        auto alert = std::move(self->m_alert);
        self->m_currentIP.clear();
        alert->dismissWithClickedButtonIndex(0, true);
        self->checkRequest();
    });
}

void ZKHostControlController::checkRequest() {
    plat::DispatchQueue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->showNextRequest();
        }
    });
}

void ZKHostControlController::showNextRequest() {
    if (m_alert) {
        return;
    }
    std::optional<ZKHostControlRequest> request;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
            return;
        }
        request = m_requests.at(m_queue.front());
    }
    m_currentIP = request->clientIP();
    const std::string name = request->clientName().empty() ? "NO NAME" : request->clientName();
    m_alert = plat::ui::AlertView::create(
        plat::localized("Host Control"),
        plat::localized("Allow guest's request?") + " " + name + "(" + request->clientIP() + ")", weak_from_this(),
        plat::localized("Deny"), {plat::localized("Accept")});
    m_alert->show();
}

void ZKHostControlController::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) {
    if (m_alert.get() != &alertView) {
        return;
    }
    m_alert.reset();
    std::optional<ZKHostControlRequest> answered;
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue.empty() && m_queue.front() == m_currentIP) {
            m_queue.pop_front();
        }
        // The guest's newest request is the one answered.
        if (auto found = m_requests.find(m_currentIP); found != m_requests.end()) {
            answered = std::move(found->second);
            m_requests.erase(found);
        }
    }
    m_currentIP.clear();
    if (answered && answered->completionblock()) {
        answered->completionblock()(buttonIndex != 0);
    }
    checkRequest();
}
