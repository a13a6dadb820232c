#pragma once
// Reads a projector's answer to the discovery probe: an IP Messenger style header (version,
// packet number, user, host, command) and key=value pairs. Only command 3 is read further. An
// answer carrying "discovery" must carry an "md5" of its other fields plus the shared secret
// (setting "discoverySecret"); one that does not is marked fraud and keeps every other field
// empty. Results go to the delegate on the default-priority global queue.

#include "app/receivers/ZKSocketDataParser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKLumoWiFiSocketDataParser : public ZKSocketDataParser {
public:
    static constexpr int64_t kAnswerCommand = 3;

    static std::shared_ptr<ZKLumoWiFiSocketDataParser> create(plat::Data data, std::optional<std::string> host,
                                                              uint16_t port,
                                                              std::shared_ptr<ZKSocketDataParserDelegate> delegate);

    const std::optional<std::string>& protocolVersion() const { return m_protocolVersion; }
    const std::optional<std::string>& userName() const { return m_userName; }
    int64_t IPMSG_COMMAND() const { return m_IPMSG_COMMAND; }
    const std::optional<std::string>& passcode() const { return m_passcode; }
    const std::optional<std::string>& md5() const { return m_md5; }
    bool isFraud() const { return m_isFraud; }
    bool isPixViewerEnabled() const { return m_isPixViewerEnabled; }
    bool isLiveCamEnabled() const { return m_isLiveCamEnabled; }
    bool isStreamingMediaEnabled() const { return m_isStreamingMediaEnabled; }
    bool isStreamingDocEnabled() const { return m_isStreamingDocEnabled; }
    bool isSplitScreenEnabled() const { return m_isSplitScreenEnabled; }
    bool isDropboxEnabled() const { return m_isDropboxEnabled; }
    bool isWebEnabled() const { return m_isWebEnabled; }
    bool isHTTPStreamingEnabled() const { return m_isHTTPStreamingEnabled; }
    int64_t discovery() const { return m_discovery; }
    bool isStreamingMediaAudioEnabled() const { return m_isStreamingMediaAudioEnabled; }

    // True when the "md5" pair equals the digest of the other fields and the secret.
    static bool checkMD5(const std::vector<std::string>& fields);
    // The fields that do not begin with "md5", joined with ":".
    static std::string responseStringWithoutMD5Pair(const std::vector<std::string>& fields);

protected:
    ZKLumoWiFiSocketDataParser() = default;
    void main() override;

private:
    void processAllValues(const std::vector<std::string>& fields);
    void processServiceValue(const StringDictionary& pairs);

    std::optional<std::string> m_protocolVersion;
    std::optional<std::string> m_userName;
    int64_t m_IPMSG_COMMAND = 0;
    std::optional<std::string> m_passcode;
    std::optional<std::string> m_md5;
    bool m_isFraud = false;
    bool m_isPixViewerEnabled = false;
    bool m_isLiveCamEnabled = false;
    bool m_isStreamingMediaEnabled = false;
    bool m_isStreamingDocEnabled = false;
    bool m_isSplitScreenEnabled = false;
    bool m_isDropboxEnabled = false;
    bool m_isWebEnabled = false;
    bool m_isHTTPStreamingEnabled = false;
    int64_t m_discovery = 0;
    bool m_isStreamingMediaAudioEnabled = false;
};
