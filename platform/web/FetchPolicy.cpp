/*
 * Builds the replies to paused requests and keeps at most one approved URL per session, under a
 * lock because approving and matching can happen on different threads.
 */
#include "platform/web/FetchPolicy.h"

namespace plat::web {

std::pair<std::string, plat::Value> FetchPolicy::answer(const plat::Value& requestId, const std::string& errorReason) {
    plat::Value params(Json::objectValue);
    params["requestId"] = requestId;
    if (errorReason.empty()) {
        return {"Fetch.continueRequest", params};
    }
    params["errorReason"] = errorReason;
    return {"Fetch.failRequest", params};
}

void FetchPolicy::approve(const std::string& sessionId, const std::string& url) {
    std::lock_guard lock(m_mutex);
    // A later approval replaces one not yet used.
    m_approved[sessionId] = url;
}

bool FetchPolicy::continuesHere(const std::string& sessionId, const plat::Value& params) {
    std::lock_guard lock(m_mutex);
    auto approved = m_approved.find(sessionId);
    // A different URL leaves the approval in place for a later request.
    if (approved == m_approved.end() || approved->second != params["request"]["url"].asString()) {
        return false;
    }
    m_approved.erase(approved);
    return true;
}

void FetchPolicy::forget(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_approved.erase(sessionId);
}

}  // namespace plat::web
