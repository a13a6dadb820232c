#pragma once
// The document requests the app holds (Fetch) and how they go on. A navigation the app approved
// is continued as it pauses, on the I/O thread, without a round through the main queue: the next
// paused document request of the session for exactly that URL.

#include "platform/foundation/Value.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace plat::web {

class FetchPolicy {
public:
    static constexpr const char* kRequestPaused = "Fetch.requestPaused";

    // The method and parameters that continue the paused request, or fail it with `errorReason`.
    static std::pair<std::string, plat::Value> answer(const plat::Value& requestId,
                                                      const std::string& errorReason = "");

    void approve(const std::string& sessionId, const std::string& url);
    // Whether the paused request (kRequestPaused's `params`) is the one approved for the session;
    // the approval is used up then.
    bool continuesHere(const std::string& sessionId, const plat::Value& params);
    void forget(const std::string& sessionId);

private:
    std::mutex m_mutex;                             // guards m_approved
    std::map<std::string, std::string> m_approved;  // URL by session id
};

}  // namespace plat::web
