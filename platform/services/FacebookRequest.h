#pragma once
// A request to the social network's graph for the active session: "me" answers the signed-in
// user (its "id"). The handler runs once, on the main queue, with the answer or an error; a
// session that is not open fails at once (on the next turn) without a request.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>

namespace plat::http {
class HttpTask;
}

namespace plat::services {

class FacebookRequest : public std::enable_shared_from_this<FacebookRequest> {
public:
    static constexpr uint64_t kMaximumAnswer = 1 << 20;
    using Handler =
        std::function<void(FacebookRequest& connection, const plat::Value& result, const plat::Error* error)>;

    static std::shared_ptr<FacebookRequest> startForMe(Handler handler);
    void cancel();

private:
    FacebookRequest() = default;
    Handler m_handler;
    std::shared_ptr<plat::http::HttpTask> m_task;
};

}  // namespace plat::services
