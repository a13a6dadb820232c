/*
 * Answers a GET from its query parameters, either by posting a media callback or by proxying a
 * page. A page request tries the current cache first and otherwise returns a deferred response,
 * whose block works out the origin address, fetches it and answers from the fetch's completion. A
 * failed fetch takes the same path as a good one, carried as null bytes. What the later steps need
 * is copied into the lambdas, so they do not depend on the connection.
 */
#include "app/documents/JsHTTPConnection.h"

#include "app/documents/JsHTTPResponse.h"
#include "app/documents/JsPageCache.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"

#include <string_view>

namespace {

// The characters kept as they stand when the origin address is escaped again.
constexpr std::string_view kJsOriginURLCharacters = "-_.!~*'();/?:@&=+$,#[]";

// Null bytes, from a fetch that failed just now or one kept in the cache, become a null response.
// The bytes are copied because a cached object shares them with other requests.
std::shared_ptr<plat::http::HttpResponse> jsPageResponse(const CachedObject::Bytes& bytes) {
    return bytes ? JsHTTPResponse::create(*bytes) : nullptr;
}

}  // namespace

bool JsHTTPConnection::supportsMethod(const std::string& method, const std::string& /*path*/) {
    return method == "GET";
}

std::shared_ptr<plat::http::HttpResponse> JsHTTPConnection::responseFor(const std::string& method,
                                                                        const std::string& uri) {
    auto parameters = this->parameters();
    // The presence of "action" settles the matter: with an unknown action even a "url" beside it
    // is not fetched.
    if (auto action = parameters.find("action"); action != parameters.end()) {
        if (action->second == "callback") {
            postCallback(parameters);
        }
        return HttpConnection::responseFor(method, uri);
    }
    auto url = parameters.find("url");
    if (url == parameters.end() || !url->second) {
        return HttpConnection::responseFor(method, uri);
    }
    // The key is the value as it was asked for, before originURL decodes it, so two spellings of
    // one address are two entries.
    std::string key = *url->second;
    auto cache = JsPageCache::current();
    if (cache) {
        // A remembered failure is a hit too and is answered without a new fetch.
        if (auto hit = cache->objectForKey(key)) {
            return jsPageResponse(hit->data());
        }
    }
    // The outer optional tells whether the parameter was given, the inner one whether it has a
    // value. Absent stores nothing, "20" keeps the page for 20 seconds, and a missing value gives
    // a lifetime of 0.
    std::optional<std::optional<std::string>> lifetime;
    if (auto found = parameters.find("zk_cached_expired"); found != parameters.end()) {
        lifetime = found->second;
    }
    return plat::http::HttpResponse::deferred([key, lifetime, cache](plat::http::HttpResponse::Answer answer) {
        auto origin = originURL(key);
        auto finish = [key, lifetime, cache, answer](CachedObject::Bytes bytes) {
            if (lifetime && cache) {
                cache->setObject(key, std::make_shared<CachedObject>(bytes, *lifetime));
            }
            answer(jsPageResponse(bytes));
        };
        // An address that does not decode goes through finish as well, so the request is answered
        // and the failure can be cached.
        if (!origin) {
            finish(nullptr);
            return;
        }
        getDataFromURL(*origin, finish);
    });
}

void JsHTTPConnection::postCallback(const plat::http::QueryParameters& parameters) {
    plat::Value record(Json::objectValue);
    // These four are required: when one is missing or has no value, nothing is posted.
    for (const char* name : {"src", "page", "title", "image"}) {
        auto found = parameters.find(name);
        if (found == parameters.end() || !found->second) {
            return;
        }
        record[name] = *found->second;
    }
    if (auto sid = parameters.find("sid"); sid != parameters.end() && sid->second) {
        record["sid"] = *sid->second;
    }
    std::string json = plat::writeJson(record);
    plat::NotificationCenter::defaultCenter().post(kJSHttpServerCallbackNotification, this,
                                                   {{kJSHttpServerUserInfoJson, plat::Data(json.begin(), json.end())}});
}

void JsHTTPConnection::getDataFromURL(const std::string& url, DataCompletion completion) {
    auto request = plat::http::HttpClientRequest::get(url);
    request.userAgent = kUserAgent;
    // With this range an origin's 404 or 500 page still completes with its body instead of
    // counting as a failure.
    request.minStatus = 0;
    request.maxStatus = 999;
    request.connectTimeout = kFetchTimeout;
    request.timeout = kFetchTimeout;
    request.maxResponseLength = kMaxOriginBytes;
    request.completionQueue = plat::DispatchQueue::global();
    plat::http::HttpClient::send(std::move(request), [completion](const plat::http::HttpResult& result) {
        if (!result.ok()) {
            completion(nullptr);
            return;
        }
        completion(std::make_shared<const plat::Data>(result.response.body));
    });
}

// A "%" is not among the kept characters, so "a%20b" decodes to "a b" and becomes "a%20b" again.
std::optional<std::string> JsHTTPConnection::originURL(const std::string& url) {
    auto decoded = plat::URL::percentDecode(url);
    if (!decoded) {
        return std::nullopt;
    }
    return plat::URL::percentEscape(*decoded, kJsOriginURLCharacters);
}
