/*
 * Sends Dropbox API calls and turns the answers into delegate calls. A load starts with begin(),
 * which lists the request, goes through send(), which adds the access token, and finishes with
 * end() just before the delegate hears the result. JSON calls share rpc(); thumbnails and files
 * share download(), which writes the body to disk as it arrives. The callbacks hold the client
 * weakly and the request strongly, so they can outlive the client and still see whether the
 * request was cancelled. The request list has no lock and belongs to the main queue.
 */
#include "platform/services/DropboxRestClient.h"

#include "platform/core/DispatchQueue.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/RandomBytes.h"
#include "platform/foundation/Localized.h"
#include "platform/http/HttpClient.h"
#include "platform/services/DropboxSession.h"

#include <cstdio>
#include <map>

namespace plat::services {

namespace {

// One delegate serves all clients in the process. It is held weakly, so begin() and end() must
// lock it and skip the call when it is gone.
std::weak_ptr<DropboxNetworkRequestDelegate>& networkDelegate() {
    static std::weak_ptr<DropboxNetworkRequestDelegate> delegate;
    return delegate;
}

// JSON with every non-ASCII character escaped, as header fields must carry it.
std::string asciiJson(const plat::Value& value) {
    std::string text = plat::writeJson(value);
    std::string out;
    char buffer[16];
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t code = c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        auto unit = [&](uint32_t u) {
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(u));
            out += buffer;
        };
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// Maps the short size names to the names the API takes. An unknown name falls back to w64h64, the
// same as "small", rather than failing the load.
std::string thumbnailSize(const std::string& size) {
    static const std::map<std::string, std::string> sizes = {
        {"xs", "w32h32"},       {"s", "w64h64"},   {"small", "w64h64"},   {"m", "w128h128"},
        {"medium", "w128h128"}, {"l", "w640h480"}, {"large", "w640h480"}, {"xl", "w1024h768"}};
    auto found = sizes.find(size);
    return found == sizes.end() ? "w64h64" : found->second;
}

// Reads one item of a folder listing. It gives nothing for an item that is neither file nor
// folder, or whose path is empty or does not begin with "/", which keeps the path rule of
// DropboxMetadata.
std::optional<DropboxMetadata> entryFrom(const plat::Value& entry) {
    if (!entry.isObject()) {
        return std::nullopt;
    }
    std::string tag = entry.get(".tag", "").asString();
    DropboxMetadata metadata;
    metadata.isDirectory = tag == "folder";
    // The lower-case path stands in only when the answer has no display path.
    metadata.path = entry.get("path_display", entry.get("path_lower", "")).asString();
    metadata.filename = entry.get("name", "").asString();
    if ((tag != "folder" && tag != "file") || metadata.path.empty() || metadata.path[0] != '/') {
        return std::nullopt;
    }
    if (!metadata.isDirectory) {
        metadata.rev = entry.get("rev", "").asString();
        // A size that is missing or not an unsigned integer is taken as 0, so the file still
        // appears in the listing.
        metadata.totalBytes = entry.get("size", 0).isUInt64() ? entry["size"].asUInt64() : 0;
    }
    return metadata;
}

// A download's file under its temporary name and its progress; written on the client's thread
// until the transfer ends, then read on the main queue.
struct Download {
    std::filesystem::path destination;
    std::filesystem::path temporary;
    std::FILE* file = nullptr;
    // Zero means the size is not known; no fractions are reported then.
    uint64_t total = 0;
    uint64_t received = 0;
    // The last fraction posted to the main queue, kept so that small steps can be held back.
    double reported = 0.0;
    // Set by the body sink so that the completion can tell a local write failure from a finished
    // transfer.
    bool failedToWrite = false;

    // Closes the file only. The temporary stays on disk unless discard() is called or the rename
    // has moved it.
    ~Download() { close(); }
    void close() {
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
    }
    // Closes first, because some platforms refuse to remove an open file. A failure to remove is
    // ignored: the download has already failed or been cancelled.
    void discard() {
        close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
};

}  // namespace

// The state of one load, shared by the client's list and the callbacks. The task stays null until
// send() has started a transfer, so whoever cancels must check it; size is set for thumbnails and
// otherwise empty.
struct DropboxRestClient::Request {
    Kind kind;
    std::string path;
    std::string size;
    std::shared_ptr<plat::http::HttpTask> task;
    bool cancelled = false;
};

// Gathers the entries across the pages of one folder listing. The hash here is the caller's
// earlier one, kept for comparison at the end, not the hash of these entries.
struct DropboxRestClient::Listing {
    std::string path;
    std::string hash;
    std::vector<DropboxMetadata> entries;
    int pages = 0;
};

// The constructor is private, which rules out make_shared. The client must be owned by a
// shared_ptr, since its callbacks rely on weak_from_this().
std::shared_ptr<DropboxRestClient> DropboxRestClient::create(std::shared_ptr<DropboxSession> session) {
    return std::shared_ptr<DropboxRestClient>(new DropboxRestClient(std::move(session)));
}

DropboxRestClient::DropboxRestClient(std::shared_ptr<DropboxSession> session) : m_session(std::move(session)) {}

// By now the weak references in the callbacks no longer lock, so none of them reaches the
// delegate. Cancelling the tasks stops transfers that nobody waits for.
DropboxRestClient::~DropboxRestClient() {
    for (const auto& request : m_requests) {
        request->cancelled = true;
        if (request->task) {
            request->task->cancel();
        }
    }
}

void DropboxRestClient::setNetworkRequestDelegate(std::weak_ptr<DropboxNetworkRequestDelegate> delegate) {
    networkDelegate() = std::move(delegate);
}

// Lists the request and announces its start. Each call must be matched by one end(), also when the
// load fails before anything is sent.
std::shared_ptr<DropboxRestClient::Request> DropboxRestClient::begin(Kind kind, const std::string& path) {
    auto request = std::make_shared<Request>(Request{kind, path, "", nullptr, false});
    m_requests.push_back(request);
    if (auto d = networkDelegate().lock()) {
        d->networkRequestStarted();
    }
    return request;
}

// Does nothing for a request that is no longer listed, so a second call for the same request does
// not announce a second stop.
void DropboxRestClient::end(const std::shared_ptr<Request>& request) {
    auto found = std::find(m_requests.begin(), m_requests.end(), request);
    if (found == m_requests.end()) {
        return;
    }
    m_requests.erase(found);
    if (auto d = networkDelegate().lock()) {
        d->networkRequestStopped();
    }
}

// Walks a copy, because end() erases from the list and its delegate call may start or cancel other
// requests. The flag is set before the task is cancelled, so a callback that still runs sees it
// and stays silent.
void DropboxRestClient::cancel(const std::function<bool(const Request&)>& which) {
    auto requests = m_requests;
    for (const auto& request : requests) {
        if (which(*request)) {
            request->cancelled = true;
            if (request->task) {
                request->task->cancel();
            }
            end(request);
        }
    }
}

// The size is compared as it was given to loadThumbnail, not as mapped: "s" and "small" both fetch
// w64h64, yet cancelling "s" leaves a load of "small" running.
void DropboxRestClient::cancelThumbnailLoad(const std::string& path, const std::string& size) {
    cancel([&](const Request& r) { return r.kind == Kind::Thumbnail && r.path == path && r.size == size; });
}

// Matches the Dropbox path alone, so loads of the same file into different destinations are all
// cancelled.
void DropboxRestClient::cancelFileLoad(const std::string& path) {
    cancel([&](const Request& r) { return r.kind == Kind::File && r.path == path; });
}

void DropboxRestClient::cancelAllRequests() {
    cancel([](const Request&) { return true; });
}

// Builds the error the delegate gets. An HTTP status of 400 or more replaces the transport's code,
// and Dropbox's own summary is added when the body is JSON that carries one. The path is put in as
// well, so the delegate can tell which load failed; for the account it is empty.
plat::Error DropboxRestClient::errorFor(const plat::http::HttpResult& result, const std::string& path) {
    plat::Error error{kDropboxErrorDomain, result.error ? result.error->code : 0,
                      plat::localized("The Dropbox request failed."), plat::Value(Json::objectValue)};
    if (result.response.status >= 400) {
        error.code = result.response.status;
        auto answer = plat::parseJson(result.response.body, true);
        if (answer && (*answer)["error_summary"].isString()) {
            error.userInfo["error_summary"] = (*answer)["error_summary"];
        }
    }
    error.userInfo["path"] = path;
    return error;
}

// Adds the token and starts the transfer. The done callback is called for cancelled requests too,
// so it must check the flag itself; download() depends on this to remove its temporary file.
void DropboxRestClient::send(const std::shared_ptr<Request>& request, plat::http::HttpClientRequest http,
                             std::function<void(const plat::http::HttpResult&)> done) {
    auto token = m_session ? m_session->accessToken() : std::nullopt;
    if (!token) {
        plat::http::HttpResult notLinked;
        notLinked.error = plat::Error{kDropboxErrorDomain, 401, plat::localized("Dropbox is not linked."), {}};
        // Answered through the queue, so that the caller never gets its failure from inside its
        // own load call. This way round the 401 check below, the session is not told.
        plat::DispatchQueue::main().async([done, notLinked] { done(notLinked); });
        return;
    }
    http.headers.emplace_back("Authorization", "Bearer " + *token);
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    request->task =
        plat::http::HttpClient::send(std::move(http), [weak, request, done](const plat::http::HttpResult& r) {
            auto self = weak.lock();
            // A 401 means Dropbox refused the token, which concerns the whole session and not just
            // this load. The session queues its own notice, while done still gets the result here.
            // A cancelled request does not raise it.
            if (self && !request->cancelled && r.response.status == 401 && self->m_session) {
                self->m_session->reportAuthorizationFailure();
            }
            done(r);
        });
}

// Posts a JSON argument and hands the JSON answer to done or an error to failed. Neither is called
// once the request is cancelled or the client is gone. The request is still listed when they run,
// so both must see to end().
void DropboxRestClient::rpc(const std::shared_ptr<Request>& request, const std::string& route,
                            const plat::Value& argument, std::function<void(const plat::Value&)> done,
                            std::function<void(const plat::Error&)> failed) {
    // The empty address is never used: without a session there is no token, and send() answers
    // before it connects.
    std::string url = m_session ? m_session->apiURL() + "/2/" + route : "";
    std::string body = plat::writeJson(argument);
    auto http = plat::http::HttpClientRequest::post(url, plat::Data(body.begin(), body.end()), "application/json");
    http.responseKind = plat::http::ResponseKind::Json;
    http.maxResponseLength = kMaximumAnswer;
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    send(request, std::move(http), [weak, request, done, failed](const plat::http::HttpResult& result) {
        auto self = weak.lock();
        if (!self || request->cancelled) {
            return;
        }
        if (result.error) {
            failed(self->errorFor(result, request->path));
        } else {
            done(result.response.json);
        }
    });
}

void DropboxRestClient::loadAccountInfo() {
    auto request = begin(Kind::Account, "");
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    // Serves both a failed call and an answer that cannot be used. It ends the request itself, so
    // the code that calls it must not do so first.
    auto failed = [weak, request](const plat::Error& error) {
        if (auto self = weak.lock()) {
            self->end(request);
            if (auto d = self->delegate()) {
                d->restClientLoadAccountInfoFailedWithError(*self, error);
            }
        }
    };
    // The route takes no argument; the null value is sent as the JSON text null.
    rpc(
        request, "users/get_current_account", plat::Value(),
        [weak, request, failed](const plat::Value& answer) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A missing name only leaves the display name empty, while a missing account id fails
            // the load below.
            DropboxAccountInfo info{answer["name"].isObject() ? answer["name"].get("display_name", "").asString() : "",
                                    answer.get("account_id", "").asString()};
            // The user id names a folder of the app: it must be one name.
            if (info.userId.empty() || info.userId.find('/') != std::string::npos || info.userId == "." ||
                info.userId == "..") {
                failed(
                    plat::Error{kDropboxErrorDomain, 0, plat::localized("The Dropbox account could not be read."), {}});
                return;
            }
            // Ended before the delegate is called, so requestCount() no longer includes this load
            // and the delegate may start another at once.
            self->end(request);
            if (auto d = self->delegate()) {
                d->restClientLoadedAccountInfo(*self, info);
            }
        },
        failed);
}

// The earlier hash is not sent to Dropbox. The whole listing is fetched and hashed here, so an
// unchanged folder saves the delegate's work but not the transfer.
void DropboxRestClient::loadMetadata(const std::string& path, const std::string& hash) {
    auto request = begin(Kind::Metadata, path);
    auto listing = std::make_shared<Listing>();
    listing->path = path;
    listing->hash = hash;
    plat::Value argument(Json::objectValue);
    // The API names the root folder with an empty string. The listing keeps "/" for the delegate.
    argument["path"] = path == "/" ? "" : path;
    argument["recursive"] = false;
    argument["include_deleted"] = false;
    requestPage(request, listing, "files/list_folder", argument);
}

// All pages run under the one request from loadMetadata. Its task is replaced with each page, so a
// cancel stops whichever page is being fetched, and start and stop are announced once for the
// whole listing.
void DropboxRestClient::requestPage(const std::shared_ptr<Request>& request, const std::shared_ptr<Listing>& listing,
                                    const std::string& route, const plat::Value& argument) {
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    rpc(
        request, route, argument,
        [weak, request, listing](const plat::Value& answer) {
            if (auto self = weak.lock()) {
                self->listPage(request, listing, answer);
            }
        },
        [weak, request](const plat::Error& error) {
            if (auto self = weak.lock()) {
                self->end(request);
                if (auto d = self->delegate()) {
                    d->restClientLoadMetadataFailedWithError(*self, error);
                }
            }
        });
}

// Takes in one page, then either asks for the next or finishes the listing. The request stays
// listed between pages and is ended just once, by a failure or after the last page.
void DropboxRestClient::listPage(const std::shared_ptr<Request>& request, const std::shared_ptr<Listing>& listing,
                                 const plat::Value& answer) {
    auto fail = [&](const plat::Error& error) {
        end(request);
        if (auto d = delegate()) {
            d->restClientLoadMetadataFailedWithError(*this, error);
        }
    };
    const plat::Value& entries = answer["entries"];
    if (!answer.isObject() || !entries.isArray()) {
        fail(plat::Error{kDropboxErrorDomain, 0, plat::localized("The Dropbox listing could not be read."), {}});
        return;
    }
    for (const auto& entry : entries) {
        // Items that entryFrom cannot use are left out without failing the listing, and so do not
        // count in the hash either.
        if (auto metadata = entryFrom(entry)) {
            listing->entries.push_back(std::move(*metadata));
        }
    }
    if (answer.get("has_more", false).asBool() && answer["cursor"].isString()) {
        // Bounds a listing whose answers keep promising more. Only pages with a successor are
        // counted, so a listing of exactly 10000 pages passes, and it fails when page 10000 still
        // has more.
        if (++listing->pages >= kMaximumListingPages) {
            fail(plat::Error{kDropboxErrorDomain, 0, plat::localized("The Dropbox listing is too long."), {}});
            return;
        }
        plat::Value argument(Json::objectValue);
        // The cursor alone carries on the listing; path and options were fixed by the first call.
        argument["cursor"] = answer["cursor"];
        requestPage(request, listing, "files/list_folder/continue", argument);
        return;
    }
    DropboxMetadata metadata;
    metadata.isDirectory = true;
    metadata.path = listing->path;
    // Gives "Live" for "/Music/Live" and an empty name for the root.
    metadata.filename = std::filesystem::path(listing->path).filename().string();
    // The hash must be taken before the next line moves the entries away.
    metadata.hash = DropboxMetadata::hashOf(listing->entries);
    metadata.contents = std::move(listing->entries);
    end(request);
    auto d = delegate();
    if (!d) {
        return;
    }
    // Without an earlier hash the listing is always delivered. With an equal one the delegate gets
    // only the path and keeps what it has.
    if (!listing->hash.empty() && listing->hash == metadata.hash) {
        d->restClientMetadataUnchangedAtPath(*this, listing->path);
    } else {
        d->restClientLoadedMetadata(*this, metadata);
    }
}

void DropboxRestClient::loadStreamableURL(const std::string& path) {
    auto request = begin(Kind::Streamable, path);
    plat::Value argument(Json::objectValue);
    argument["path"] = path;
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    auto failed = [weak, request](const plat::Error& error) {
        if (auto self = weak.lock()) {
            self->end(request);
            if (auto d = self->delegate()) {
                d->restClientLoadStreamableURLFailedWithError(*self, error);
            }
        }
    };
    rpc(
        request, "files/get_temporary_link", argument,
        [weak, request, failed](const plat::Value& answer) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto link = answer["link"].isString() ? plat::URL::parse(answer["link"].asString()) : std::nullopt;
            // Only web addresses are passed on; a link that does not parse or has another scheme
            // counts as a failed load.
            if (!link || (link->scheme() != "https" && link->scheme() != "http")) {
                failed(plat::Error{kDropboxErrorDomain, 0, plat::localized("The Dropbox link could not be read."), {}});
                return;
            }
            self->end(request);
            if (auto d = self->delegate()) {
                d->restClientLoadedStreamableURLForFile(*self, *link, request->path);
            }
        },
        failed);
}

// The mapped size goes to Dropbox, while download() gets the size as the caller named it, because
// cancelThumbnailLoad compares that name.
void DropboxRestClient::loadThumbnail(const std::string& path, const std::string& size, const std::string& destPath) {
    plat::Value argument(Json::objectValue);
    argument["resource"][".tag"] = "path";
    argument["resource"]["path"] = path;
    argument["format"] = "jpeg";
    argument["size"] = thumbnailSize(size);
    argument["mode"] = "strict";
    download(Kind::Thumbnail, path, size, "files/get_thumbnail_v2", argument, destPath);
}

void DropboxRestClient::loadFile(const std::string& path, const std::string& destPath) {
    plat::Value argument(Json::objectValue);
    argument["path"] = path;
    download(Kind::File, path, "", "files/download", argument, destPath);
}

// Streams a body into a temporary file and renames it to the destination when complete. The sink
// writes the chunks, the completion given to send() settles the file, and report ends the request
// and tells the delegate.
void DropboxRestClient::download(Kind kind, const std::string& path, const std::string& size, const std::string& route,
                                 const plat::Value& argument, const std::string& destPath) {
    auto request = begin(kind, path);
    request->size = size;
    std::weak_ptr<DropboxRestClient> weak = weak_from_this();
    // A null error means success. Both outcomes for both kinds go through here, so the request is
    // ended in one place and a cancelled load stays silent.
    auto report = [weak, request, kind, destPath](const plat::Error* error) {
        auto self = weak.lock();
        if (!self || request->cancelled) {
            return;
        }
        self->end(request);
        auto d = self->delegate();
        if (!d) {
            return;
        }
        if (kind == Kind::Thumbnail) {
            error ? d->restClientLoadThumbnailFailedWithError(*self, *error)
                  : d->restClientLoadedThumbnail(*self, destPath);
        } else {
            error ? d->restClientLoadFileFailedWithError(*self, *error) : d->restClientLoadedFile(*self, destPath);
        }
    };

    auto file = std::make_shared<Download>();
    file->destination = destPath;
    // For "/a/b.mp3" this gives "/a/.b.mp3.", twelve random hex digits and ".part". Being in the
    // same folder lets the rename stay within one file system, and the random part keeps two loads
    // to one destination apart.
    file->temporary = file->destination.parent_path() / ("." + file->destination.filename().string() + "." +
                                                         plat::md5Hex(plat::randomBytes(16)).substr(0, 12) + ".part");
    // The "x" mode makes fopen fail if the name already exists, so no other file is overwritten.
    // The folder must exist already; it is not created here.
    if (destPath.empty() || file->destination.filename().empty() ||
        !(file->file = std::fopen(file->temporary.c_str(), "wbx"))) {
        plat::Error error{kDropboxErrorDomain, 0, plat::localized("The file could not be written."), {}};
        error.userInfo["path"] = path;
        plat::DispatchQueue::main().async([report, error] { report(&error); });
        return;
    }

    std::string url = m_session ? m_session->contentURL() + "/2/" + route : "";
    plat::http::HttpClientRequest http = plat::http::HttpClientRequest::post(url, {}, "application/octet-stream");
    // The post body is empty: the argument travels in this header, which is why it must be plain
    // ASCII.
    http.headers.emplace_back("Dropbox-API-Arg", asciiJson(argument));
    http.maxResponseLength = kind == Kind::Thumbnail ? kMaximumThumbnail : kMaximumFile;
    http.timeout = -1;  // a large file may take long; the connect time-out still holds
    bool reportsProgress = kind == Kind::File;
    http.bodySink = [file, weak, request, reportsProgress, destPath](const plat::http::HttpClientResponse& head,
                                                                     const uint8_t* bytes, size_t length) {
        // Nothing has been written yet, so this is the first chunk and the time to learn the size.
        // Content-Length is preferred if it is all digits, then the size in Dropbox's metadata
        // header. With neither, total stays 0.
        if (file->received == 0) {
            auto size = head.header("Content-Length");
            auto result = head.header("Dropbox-API-Result");
            auto metadata = result ? plat::parseJson(*result, true) : std::nullopt;
            if (size && !size->empty() && size->find_first_not_of("0123456789") == std::string::npos) {
                file->total = std::stoull(*size);
            } else if (metadata && (*metadata)["size"].isUInt64()) {
                file->total = (*metadata)["size"].asUInt64();
            }
        }
        if (!file->file || std::fwrite(bytes, 1, length, file->file) != length) {
            file->failedToWrite = true;
            return false;
        }
        file->received += length;
        if (reportsProgress && file->total > 0) {
            double progress = std::min(1.0, double(file->received) / double(file->total));
            // Limits the posts to about a hundred. For 1000 bytes in chunks of 4, nothing is
            // posted at 0.004 or 0.008, then 0.012 is. The second test lets the last step to 1.0
            // through even when it is smaller than 0.01.
            if (progress - file->reported >= 0.01 || (progress >= 1.0 && file->reported < 1.0)) {
                file->reported = progress;
                plat::DispatchQueue::main().async([weak, request, progress, destPath] {
                    auto self = weak.lock();
                    // The flag is checked again on the main queue, since a cancel may come after
                    // this was posted.
                    auto d = self && !request->cancelled ? self->delegate() : nullptr;
                    if (d) {
                        d->restClientLoadProgressForFile(*self, progress, destPath);
                    }
                });
            }
        }
        return true;
    };
    send(request, std::move(http),
         [file, report, request, weak, reportsProgress, path](const plat::http::HttpResult& result) {
             // Closing writes out what is still buffered, and must come before the file is renamed
             // or removed.
             file->close();
             auto self = weak.lock();
             // The temporary is removed in all four cases, but only a live client with an
             // uncancelled request reports an error.
             if (!self || request->cancelled || result.error || file->failedToWrite) {
                 file->discard();
                 if (self && !request->cancelled) {
                     plat::Error error =
                         result.error
                             ? self->errorFor(result, path)
                             : plat::Error{
                                   kDropboxErrorDomain, 0, plat::localized("The file could not be written."), {}};
                     report(&error);
                 }
                 return;
             }
             std::error_code failure;
             // The destination gets its content only here. The error_code form reports a failure
             // as a value instead of throwing.
             std::filesystem::rename(file->temporary, file->destination, failure);
             if (failure) {
                 file->discard();
                 plat::Error error{kDropboxErrorDomain, 0, plat::localized("The file could not be written."), {}};
                 report(&error);
                 return;
             }
             // Covers an unknown size and an empty body, where the sink posted no 1.0. It comes
             // before report, so the delegate hears of full progress before the load is announced
             // as done.
             if (reportsProgress && file->reported < 1.0) {
                 if (auto d = self->delegate()) {
                     d->restClientLoadProgressForFile(*self, 1.0, file->destination.string());
                 }
             }
             report(nullptr);
         });
}

}  // namespace plat::services
