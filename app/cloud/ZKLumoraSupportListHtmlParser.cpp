/*
 * Fetches a page in two steps and extracts its picture addresses with a plain text scan. The first
 * request serves to learn the status, which its completion stores in a flag; a one-shot timer then
 * looks at that flag and either cancels the request or reads the page with a second, blocking
 * request. Text and addresses are stored in the object before the delegate is told, because the
 * delegate is handed just the parser and reads them from it. Completion and timer hold weak
 * references, so they do nothing once the parser is gone.
 */
#include "app/cloud/ZKLumoraSupportListHtmlParser.h"

#include "app/cloud/ZKBlockingHttp.h"
#include "app/cloud/ZKURLPathUtility.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/HttpClient.h"

#include <cctype>

namespace {

constexpr std::string_view kTitleStart = "<title>";
constexpr std::string_view kTitleEnd = "</title>";
constexpr std::string_view kSourceStart = "src=\"";
constexpr std::string_view kSourceEnd = "\" />";

// The cast keeps bytes above 127, which occur in UTF-8 text, from reaching isspace as negative
// values, where its behaviour is undefined.
size_t skipWhiteSpace(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

plat::http::HttpClientRequest pageRequest(const plat::URL& url) {
    auto request = plat::http::HttpClientRequest::get(url.absoluteString());
    request.maxResponseLength = ZKLumoraSupportListHtmlParser::kMaxPageLength;
    return request;
}

}  // namespace

// The object needs a shared_ptr as its owner from the start, because connect() relies on
// weak_from_this().
std::shared_ptr<ZKLumoraSupportListHtmlParser> ZKLumoraSupportListHtmlParser::create() {
    return std::shared_ptr<ZKLumoraSupportListHtmlParser>(new ZKLumoraSupportListHtmlParser());
}

std::shared_ptr<ZKLumoraSupportListHtmlParser> ZKLumoraSupportListHtmlParser::create(
    std::optional<plat::URL> url, std::weak_ptr<ZKLumoraSupportHtmlParserDelegate> delegate) {
    auto parser = create();
    parser->m_htmlURL = std::move(url);
    parser->m_delegate = std::move(delegate);
    return parser;
}

// loadFile() appends to the addresses, so those of the former page have to go here or they would
// mix with the new ones.
void ZKLumoraSupportListHtmlParser::setHtmlURL(std::optional<plat::URL> url) {
    m_htmlURL = std::move(url);
    m_imageURLs.clear();
}

void ZKLumoraSupportListHtmlParser::connect() {
    std::shared_ptr<plat::http::HttpTask> task;
    if (m_htmlURL) {
        auto request = pageRequest(*m_htmlURL);
        request.minStatus = 0;  // every status is an answer; only 200 makes the request valid
        request.maxStatus = 999;
        task = plat::http::HttpClient::send(std::move(request),
                                            [weak = weak_from_this()](const plat::http::HttpResult& result) {
                                                auto self = weak.lock();
                                                // A result with status 0 carries no answer and
                                                // leaves the flag as it was.
                                                if (self && result.response.status != 0) {
                                                    self->connectionDidReceiveResponse(result.response.status);
                                                }
                                            });
    }
    // The task travels as the timer's user info so that loadFile() can cancel it. Without a page
    // address it is a null pointer, which loadFile() checks for.
    plat::Timer::scheduledTimer(
        kLoadDelay, false,
        [weak = weak_from_this()](plat::Timer& timer) {
            if (auto self = weak.lock()) {
                self->loadFile(timer);
            }
        },
        task);
}

void ZKLumoraSupportListHtmlParser::connectionDidReceiveResponse(long status) {
    m_isValidRequest = status == 200;
}

void ZKLumoraSupportListHtmlParser::loadFile(plat::Timer& timer) {
    if (!m_isValidRequest) {
        if (auto* task = std::any_cast<std::shared_ptr<plat::http::HttpTask>>(&timer.userInfo()); task && *task) {
            (*task)->cancel();
        }
        timer.invalidate();
        return;
    }
    m_htmlData = readPage();
    if (m_htmlData) {
        auto found = imageURLsOfPage(*m_htmlData);
        m_imageURLs.insert(m_imageURLs.end(), found.begin(), found.end());
    }
    // The delegate is told even when the page could not be read; htmlData is then empty.
    auto delegate = m_delegate.lock();
    if (delegate && delegate->respondsToSaveHtmlFiles()) {
        delegate->saveHtmlFiles(*this);
    }
}

std::optional<std::string> ZKLumoraSupportListHtmlParser::readPage() const {
    if (!m_htmlURL) {
        return std::nullopt;
    }
    auto result = ZKBlockingHttp::send(pageRequest(*m_htmlURL));
    std::string text(result.response.body.begin(), result.response.body.end());
    if (!result.ok() || !plat::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

std::vector<std::string> ZKLumoraSupportListHtmlParser::imageURLsOfPage(const std::string& text) {
    std::vector<std::string> found;
    bool titleRead = false;
    size_t at = 0;
    while (at < text.size()) {
        if (!titleRead) {
            size_t start = text.find(kTitleStart, skipWhiteSpace(text, at));
            size_t end = start == std::string::npos ? start : text.find(kTitleEnd, start + kTitleStart.size());
            if (end == std::string::npos) {
                break;  // no complete title: no pictures
            }
            titleRead = true;
            at = end;
        }
        at = skipWhiteSpace(text, at);
        size_t source = text.find(kSourceStart, at);
        // The text between the current position and the next address shows whether the tail is
        // reached. In a closing html tag, what follows the last slash starts with html, and that
        // ends the scan before any later address is taken.
        std::string before = text.substr(at, source == std::string::npos ? std::string::npos : source - at);
        auto slash = before.rfind('/');
        if ((slash == std::string::npos ? before : before.substr(slash + 1)).rfind("html", 0) == 0) {
            break;  // the tail of the page
        }
        if (source == std::string::npos) {
            break;
        }
        at = skipWhiteSpace(text, source + kSourceStart.size());
        size_t close = text.find(kSourceEnd, at);
        if (close == std::string::npos) {
            break;  // an address that never closes
        }
        found.push_back(ZKURLPathUtility::pathWithCorrectedExtension(text.substr(at, close - at)));
        // The next search starts at the closing quote, which lies beyond the source just handled,
        // so each round moves forward and the loop ends.
        at = close;
    }
    return found;
}
