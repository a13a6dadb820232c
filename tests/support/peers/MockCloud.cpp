/*
 * Answers requests with scripted replies by path, or with a general JSON success for other paths.
 * A condition lock lets a test hold replies back and release them together, while a separate mutex
 * guards the script. It can also decrypt an uploaded record with command-line tools, so a test can
 * check its contents.
 */
#include "tests/support/peers/MockCloud.h"

#include "tests/support/Subprocess.h"

namespace support {

MockCloud::MockCloud()
    : m_service([this](const RecordedRequest& request) -> std::shared_ptr<plat::http::HttpResponse> {
          // Unlocked at once: the condition is only a gate, and holding it would block
          // holdAnswers(). The request has already been recorded, so a test can see it while its
          // answer is held.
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
    // Must come before stop(), which waits for answers under way and would hang on a held one.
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

// Gives nothing for a wrong envelope, a failed decryption or plain text that isn't JSON.
std::optional<plat::Value> MockCloud::openedRecord(const RecordedRequest& upload, const std::string& key) {
    const auto envelope = plat::parseJson(upload.body, true);
    if (!envelope || !envelope->isObject() || !(*envelope)["encrypted_data"].isString()) {
        return std::nullopt;
    }
    static const char* digits = "0123456789abcdef";
    std::string hexKey;
    for (unsigned char c : key) {
        // Writes each byte as two digits, high half first: 0x4f becomes "4f". The result holds
        // only hex digits, so it needs no quoting in the shell command.
        hexKey += digits[c >> 4];
        hexKey += digits[c & 15];
    }
    const auto plain = runProcess({"sh", "-c", "base64 -d | openssl enc -d -aes-256-ecb -K " + hexKey},
                                  (*envelope)["encrypted_data"].asString() + "\n");
    if (plain.exitCode != 0) {
        return std::nullopt;
    }
    // jq's exit code tells whether the decrypted bytes are JSON, as a wrong key may still decrypt
    // to garbage.
    const auto read = runProcess({"jq", "-c", "."}, plain.out);
    return read.exitCode == 0 ? plat::parseJson(read.out) : std::nullopt;
}

}  // namespace support
