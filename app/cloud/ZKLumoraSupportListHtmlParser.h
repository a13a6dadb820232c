#pragma once
// Reads a page and collects the addresses of its pictures. connect() asks for the page; 3.0 s
// later, when it answered with status 200, the page is read again (blocking, at most 4 MiB, as
// UTF-8) and scanned: after the end of its title, every `src="…" />` address in page order, with
// its extension corrected (c.png?v=2 becomes c.png), until the tail of the page. Any other answer,
// or none, cancels the request and reports nothing. Runs on the thread that calls connect().

#include "app/cloud/ZKLumoraSupportHtmlParserDelegate.h"
#include "platform/core/Timer.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::http {
class HttpTask;
}

class ZKLumoraSupportListHtmlParser : public std::enable_shared_from_this<ZKLumoraSupportListHtmlParser> {
public:
    static constexpr double kLoadDelay = 3.0;
    static constexpr uint64_t kMaxPageLength = 4ull << 20;

    static std::shared_ptr<ZKLumoraSupportListHtmlParser> create();
    static std::shared_ptr<ZKLumoraSupportListHtmlParser> create(
        std::optional<plat::URL> url, std::weak_ptr<ZKLumoraSupportHtmlParserDelegate> delegate);

    void connect();
    // The answer's header arrived with this HTTP status.
    void connectionDidReceiveResponse(long status);
    void loadFile(plat::Timer& timer);

    // The picture addresses of a page text, corrected, in page order.
    static std::vector<std::string> imageURLsOfPage(const std::string& text);

    bool isValidRequest() const { return m_isValidRequest; }
    void setIsValidRequest(bool valid) { m_isValidRequest = valid; }
    std::shared_ptr<ZKLumoraSupportHtmlParserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKLumoraSupportHtmlParserDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::string>& imageURLs() const { return m_imageURLs; }
    void setImageURLs(std::vector<std::string> urls) { m_imageURLs = std::move(urls); }
    const std::optional<plat::URL>& htmlURL() const { return m_htmlURL; }
    // Also empties imageURLs.
    void setHtmlURL(std::optional<plat::URL> url);
    const std::optional<std::string>& htmlData() const { return m_htmlData; }
    void setHtmlData(std::optional<std::string> data) { m_htmlData = std::move(data); }
    const std::string& saveFilePath() const { return m_saveFilePath; }
    void setSaveFilePath(std::string path) { m_saveFilePath = std::move(path); }

private:
    ZKLumoraSupportListHtmlParser() = default;
    std::optional<std::string> readPage() const;

    bool m_isValidRequest = false;
    std::weak_ptr<ZKLumoraSupportHtmlParserDelegate> m_delegate;
    std::vector<std::string> m_imageURLs;
    std::optional<plat::URL> m_htmlURL;
    std::optional<std::string> m_htmlData;
    std::string m_saveFilePath;
};
