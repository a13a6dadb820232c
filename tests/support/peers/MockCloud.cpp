#include "tests/support/peers/MockCloud.h"

namespace support {

MockCloud::MockCloud()
    : m_service([this](const RecordedRequest& request) -> std::shared_ptr<plat::http::HttpResponse> {
          m_gate.lockWhenCondition(kOpen);
          m_gate.unlock();
          std::lock_guard lock(m_mutex);
          auto found = m_answers.find(request.path);
          if (found == m_answers.end()) {
              return LoopbackHttpService::text(R"({"status":"ok"})", 200, "application/json");
          }
          return LoopbackHttpService::text(found->second.body, found->second.status, found->second.contentType);
      }) {}

MockCloud::~MockCloud() {
    releaseAnswers();
    m_service.stop();
}

void MockCloud::holdAnswers() {
    m_gate.lock();
    m_gate.unlockWithCondition(kHeld);
}

void MockCloud::releaseAnswers() {
    m_gate.lock();
    m_gate.unlockWithCondition(kOpen);
}

plat::Value MockCloud::settings() const {
    plat::Value settings(Json::objectValue);
    settings["cloudHost"] = host();
    settings["cloudTestHost"] = host();
    settings["schemaPushHost"] = host();
    return settings;
}

void MockCloud::script(const std::string& path, int status, const std::string& body, const std::string& contentType) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = Answer{status, body, contentType};
}

}  // namespace support
