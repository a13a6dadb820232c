/*
 * Puts guests' requests for control to the host's user, one alert at a time in order of arrival.
 * requestFromClient stores the request in m_pending and calls checkRequest, which moves to the
 * main queue, where showNextRequest raises an alert for the guest at the front. The tap removes
 * that request, runs its completion with the answer and calls checkRequest for the next guest.
 * Role, queue and requests are reached only inside m_pending.with.
 */
#include "app/shell/ZKHostControlController.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"

#include <algorithm>
#include <optional>
#include <utility>

std::shared_ptr<ZKHostControlController> ZKHostControlController::create(const std::string& role) {
    return std::shared_ptr<ZKHostControlController>(new ZKHostControlController(role));
}

ZKHostControlController::~ZKHostControlController() {
    if (auto alert = std::move(m_alert)) {
        // The block owns the alert, so it can still be closed on the main queue after this object
        // is gone.
        plat::DispatchQueue::main().async([alert] { alert->dismissWithClickedButtonIndex(0, true); });
    }
}

std::string ZKHostControlController::role() const {
    return m_pending.with([](const Pending& pending) { return pending.role; });
}

void ZKHostControlController::setRole(const std::string& role) {
    m_pending.with([&role](Pending& pending) { pending.role = role; });
}

bool ZKHostControlController::allowToControl() const {
    return role() == kHostRole;
}

void ZKHostControlController::requestFromClient(const std::string& clientIP, const std::string& clientName,
                                                ZKHostControlRequest::Completion completion) {
    // A request replaced goes after the value is let go, with what its completion holds.
    std::optional<ZKHostControlRequest> replaced;
    // The role is tested and the request stored within one access, so a role change cannot fall
    // between the two.
    const bool queued = m_pending.with([&](Pending& pending) {
        if (pending.role != kHostRole) {
            return false;
        }
        // An address is queued once and keeps its place when it asks again. If A, B and then A
        // ask, the queue stays A, B and A's request is the newer one.
        if (std::find(pending.queue.begin(), pending.queue.end(), clientIP) == pending.queue.end()) {
            pending.queue.push_back(clientIP);
        }
        ZKHostControlRequest request(clientIP, clientName, std::move(completion));
        if (auto found = pending.requests.find(clientIP); found != pending.requests.end()) {
            replaced = std::exchange(found->second, std::move(request));
        } else {
            pending.requests.emplace(clientIP, std::move(request));
        }
        return true;
    });
    if (queued) {
        // Called after the access to m_pending has ended.
        checkRequest();
    }
}

void ZKHostControlController::requestCancelFromClient(const std::string& clientIP) {
    std::optional<ZKHostControlRequest> withdrawn;
    const bool taken = m_pending.with([&](Pending& pending) {
        if (pending.role != kHostRole) {
            return false;
        }
        // The queue entry and the request are removed together, because showNextRequest looks up
        // the front address with at(), which throws when there is no request for it.
        pending.queue.erase(std::remove(pending.queue.begin(), pending.queue.end(), clientIP), pending.queue.end());
        if (auto found = pending.requests.find(clientIP); found != pending.requests.end()) {
            withdrawn = std::move(found->second);
            pending.requests.erase(found);
        }
        return true;
    });
    if (!taken) {
        return;
    }
    plat::DispatchQueue::main().async([weak = weak_from_this(), clientIP] {
        auto self = weak.lock();
        // By the time this block runs the alert may have been answered or may belong to another
        // guest, so the address is compared before closing it.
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
    // Going through the main queue lets callers be on any thread; the weak pointer keeps a waiting
    // block from prolonging this object's life.
    plat::DispatchQueue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->showNextRequest();
        }
    });
}

void ZKHostControlController::showNextRequest() {
    // While an alert is up the other guests wait. Both the tap and a withdrawal clear m_alert and
    // call checkRequest again, which keeps the queue moving.
    if (m_alert) {
        return;
    }
    // The first guest's address and name.
    auto first = m_pending.with([](const Pending& pending) -> std::optional<std::pair<std::string, std::string>> {
        if (pending.queue.empty()) {
            return std::nullopt;
        }
        // The guest is only read here and stays at the front until answered, so asking again
        // during the alert replaces its request without queueing it twice.
        const auto& request = pending.requests.at(pending.queue.front());
        return std::make_pair(request.clientIP(), request.clientName());
    });
    if (!first) {
        return;
    }
    m_currentIP = first->first;
    const std::string name = first->second.empty() ? "NO NAME" : first->second;
    // Deny is the cancel button with index 0 and Accept is index 1; the tap handler relies on this
    // order.
    m_alert =
        plat::ui::AlertView::create(plat::localized("Host Control"),
                                    plat::localized("Allow guest's request?") + " " + name + "(" + m_currentIP + ")",
                                    weak_from_this(), plat::localized("Deny"), {plat::localized("Accept")});
    m_alert->show();
}

void ZKHostControlController::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) {
    // A tap from an alert that is no longer the current one is ignored.
    if (m_alert.get() != &alertView) {
        return;
    }
    // This may release the last reference to the alert, so alertView must not be used from here
    // on.
    m_alert.reset();
    // The guest's newest request is the one answered.
    auto answered = m_pending.with([this](Pending& pending) -> std::optional<ZKHostControlRequest> {
        if (!pending.queue.empty() && pending.queue.front() == m_currentIP) {
            pending.queue.pop_front();
        }
        auto found = pending.requests.find(m_currentIP);
        // No request is left when the guest withdrew and the tap arrived before the alert was
        // closed; then no completion runs.
        if (found == pending.requests.end()) {
            return std::nullopt;
        }
        auto request = std::move(found->second);
        pending.requests.erase(found);
        return request;
    });
    m_currentIP.clear();
    if (answered && answered->completionblock()) {
        // The completion runs outside the access to m_pending, with the request already removed,
        // so it may call back into this object. Accept passes true and Deny false.
        answered->completionblock()(buttonIndex != 0);
    }
    checkRequest();
}
