#pragma once
// Asks the user about guests' casting requests while this computer is the host: requests queue
// up oldest first, one alert at a time asks about the first, and each answer goes back through
// the request's completion on the main thread. A guest that withdraws leaves the queue unanswered
// and its alert closes when it is the one shown. A guest asking again while it waits keeps its one
// place; its newest request replaces the old, and only that one is ever answered.
//
// Requests and withdrawals may come from any thread: the role and the waiting requests are one
// guarded value, so a request counts from the moment its call returns. Alerts live on the main
// queue, and no completion runs while the value is held.

#include "app/shell/ZKHostControlRequest.h"
#include "platform/core/Guarded.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

class ZKHostControlController : public plat::ui::AlertViewDelegate,
                                public std::enable_shared_from_this<ZKHostControlController> {
public:
    inline static const std::string kHostRole = "host";

    static std::shared_ptr<ZKHostControlController> create(const std::string& role);
    // Closes a shown alert without answering it.
    ~ZKHostControlController() override;
    ZKHostControlController(const ZKHostControlController&) = delete;
    ZKHostControlController& operator=(const ZKHostControlController&) = delete;

    std::string role() const;
    void setRole(const std::string& role);
    bool allowToControl() const;

    // Ignored, and never answered, unless this computer is the host.
    void requestFromClient(const std::string& clientIP, const std::string& clientName,
                           ZKHostControlRequest::Completion completion);
    void requestCancelFromClient(const std::string& clientIP);
    // Shows the next request from the main queue when no alert is up.
    void checkRequest();

    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) override;

private:
    struct Pending {
        std::string role;
        std::deque<std::string> queue;                         // guests, oldest first
        std::map<std::string, ZKHostControlRequest> requests;  // each guest's newest
    };

    explicit ZKHostControlController(std::string role) : m_pending(Pending{std::move(role), {}, {}}) {}
    void showNextRequest();

    plat::Guarded<Pending> m_pending;  // the callers' threads' and the main queue's
    // Main thread only.
    std::string m_currentIP;
    std::shared_ptr<plat::ui::AlertView> m_alert;
};
