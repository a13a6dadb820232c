#pragma once
// A request client bound to a Dropbox session. Each request answers through the delegate, on the
// main queue: account information; the listing of a path (every page of the folder listing, with
// its hash; an equal earlier hash answers "unchanged"); a streamable (temporary) address; a "small"
// thumbnail or a file written into a local path. Downloads stream to a temporary name beside the
// destination and are renamed when complete, so a failure or a cancel leaves nothing there; a file
// reports its progress up to 1.0. A cancel reports nothing. Answers are bounded before they are
// read. An answer of 401 also tells the session. The network-request delegate hears of each
// request's start and stop.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/services/DropboxMetadata.h"

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace plat::http {
class HttpTask;
struct HttpClientRequest;
struct HttpResult;
}  // namespace plat::http

namespace plat::services {

class DropboxRestClient;
class DropboxSession;

inline const std::string kDropboxErrorDomain = "dropbox.com";

class DropboxRestClientDelegate {
public:
    virtual ~DropboxRestClientDelegate() = default;
    virtual void restClientLoadedAccountInfo(DropboxRestClient&, const DropboxAccountInfo&) {}
    virtual void restClientLoadAccountInfoFailedWithError(DropboxRestClient&, const plat::Error&) {}
    virtual void restClientLoadedMetadata(DropboxRestClient&, const DropboxMetadata&) {}
    virtual void restClientMetadataUnchangedAtPath(DropboxRestClient&, const std::string& /*path*/) {}
    virtual void restClientLoadMetadataFailedWithError(DropboxRestClient&, const plat::Error&) {}
    virtual void restClientLoadedStreamableURLForFile(DropboxRestClient&, const plat::URL&,
                                                      const std::string& /*path*/) {}
    virtual void restClientLoadStreamableURLFailedWithError(DropboxRestClient&, const plat::Error&) {}
    virtual void restClientLoadedThumbnail(DropboxRestClient&, const std::string& /*destPath*/) {}
    virtual void restClientLoadThumbnailFailedWithError(DropboxRestClient&, const plat::Error&) {}
    virtual void restClientLoadedFile(DropboxRestClient&, const std::string& /*destPath*/) {}
    virtual void restClientLoadProgressForFile(DropboxRestClient&, double /*progress*/,
                                               const std::string& /*destPath*/) {}
    virtual void restClientLoadFileFailedWithError(DropboxRestClient&, const plat::Error&) {}
};

class DropboxNetworkRequestDelegate {
public:
    virtual ~DropboxNetworkRequestDelegate() = default;
    virtual void networkRequestStarted() {}
    virtual void networkRequestStopped() {}
};

class DropboxRestClient : public std::enable_shared_from_this<DropboxRestClient> {
public:
    static constexpr uint64_t kMaximumAnswer = 8 << 20;
    static constexpr uint64_t kMaximumThumbnail = 8 << 20;
    static constexpr uint64_t kMaximumFile = 64ull << 30;
    static constexpr int kMaximumListingPages = 10000;

    static std::shared_ptr<DropboxRestClient> create(std::shared_ptr<DropboxSession> session);
    ~DropboxRestClient();

    static void setNetworkRequestDelegate(std::weak_ptr<DropboxNetworkRequestDelegate> delegate);

    std::shared_ptr<DropboxRestClientDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DropboxRestClientDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadAccountInfo();
    // An empty hash asks for the listing whatever it holds.
    void loadMetadata(const std::string& path, const std::string& hash = "");
    void loadStreamableURL(const std::string& path);
    void loadThumbnail(const std::string& path, const std::string& size, const std::string& destPath);
    void loadFile(const std::string& path, const std::string& destPath);
    void cancelThumbnailLoad(const std::string& path, const std::string& size);
    void cancelFileLoad(const std::string& path);
    void cancelAllRequests();
    // Requests under way.
    size_t requestCount() const { return m_requests.size(); }

private:
    enum class Kind { Account, Metadata, Streamable, Thumbnail, File };
    struct Request;
    struct Listing;

    explicit DropboxRestClient(std::shared_ptr<DropboxSession> session);
    std::shared_ptr<Request> begin(Kind kind, const std::string& path);
    void send(const std::shared_ptr<Request>& request, plat::http::HttpClientRequest http,
              std::function<void(const plat::http::HttpResult&)> done);
    void end(const std::shared_ptr<Request>& request);
    void cancel(const std::function<bool(const Request&)>& which);
    void rpc(const std::shared_ptr<Request>& request, const std::string& route, const plat::Value& argument,
             std::function<void(const plat::Value&)> done, std::function<void(const plat::Error&)> failed);
    void download(Kind kind, const std::string& path, const std::string& size, const std::string& route,
                  const plat::Value& argument, const std::string& destPath);
    void requestPage(const std::shared_ptr<Request>& request, const std::shared_ptr<Listing>& listing,
                     const std::string& route, const plat::Value& argument);
    void listPage(const std::shared_ptr<Request>& request, const std::shared_ptr<Listing>& listing,
                  const plat::Value& answer);
    plat::Error errorFor(const plat::http::HttpResult& result, const std::string& path);

    std::shared_ptr<DropboxSession> m_session;
    std::weak_ptr<DropboxRestClientDelegate> m_delegate;
    std::list<std::shared_ptr<Request>> m_requests;  // under way, main queue only
};

}  // namespace plat::services
