/*
 * Holds two strings fixed at creation and handed out by reference, with no setter to change them
 * later.
 */
#pragma once
// A network address the receiver fetches itself, and the user agent it should fetch it with.

#include <memory>
#include <string>

class ZKMediaStreamingHTTPDataSource {
public:
    // create() does not fall back to this value: an empty agent stays empty, so a caller that
    // wants the default passes it.
    static constexpr const char* kDefaultUserAgent =
        "Mozilla/5.0 (iPad; CPU OS 6_1 like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) Mobile/10B141";

    // Uses new because the constructor is private and std::make_shared could not reach it.
    static std::shared_ptr<ZKMediaStreamingHTTPDataSource> create(std::string url, std::string userAgent) {
        return std::shared_ptr<ZKMediaStreamingHTTPDataSource>(
            new ZKMediaStreamingHTTPDataSource(std::move(url), std::move(userAgent)));
    }

    const std::string& url() const { return m_url; }
    const std::string& userAgent() const { return m_userAgent; }

private:
    ZKMediaStreamingHTTPDataSource(std::string url, std::string userAgent)
        : m_url(std::move(url)), m_userAgent(std::move(userAgent)) {}

    std::string m_url;
    std::string m_userAgent;
};
