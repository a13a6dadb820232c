/*
 * Sends HTTP requests through libcurl, with one worker thread driving all transfers on a single
 * multi handle. send() builds a transfer, starts its timers and posts it to the worker, which
 * configures a curl handle for it. Curl's callbacks collect the answer, and finish() judges it,
 * frees the handle and passes the result to the caller's completion queue. Cancelling and timing
 * out are posted to the same thread, so a transfer that has been sent is changed there alone and
 * needs no lock. At process exit the worker is parked between two steps.
 */
#include "platform/http/HttpClient.h"

#include "platform/core/DispatchTimer.h"
#include "platform/core/Semaphore.h"
#include "platform/core/Thread.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpError.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace plat::http {

namespace {

// State of one request from send() to its completion. Curl holds raw pointers to this object, so
// it must stay at one address and alive while its handle is in use; the worker's map sees to that.
// The handle, header list and form are plain curl pointers, which finish() frees.
struct Transfer {
    HttpClientRequest request;
    HttpCompletion completion;
    std::string caFile;  // trusted authorities instead of the system's, when set
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    HttpClientResponse response;
    bool connected = false;
    // This flag and the next record why a callback stopped the transfer. Curl itself would report
    // just a failed write, and judge() needs the real reason.
    bool tooLarge = false;
    bool sinkRefused = false;
    uint64_t bodyLength = 0;  // bytes received, kept or given to the sink
    bool finished = false;    // worker thread only
    // End the transfer unless it finished first; worker thread only once sent. They go when it
    // finishes, so none falls due later.
    std::shared_ptr<DispatchTimer> timeout;
    std::shared_ptr<DispatchTimer> connectTimeout;
};

// Curl's callback for received body bytes, run on the worker thread. Returning the full length
// continues the transfer; returning 0 for a non-empty piece makes curl abort it.
size_t onBody(char* bytes, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    transfer->connected = true;
    // Checked before the bytes are kept, so the stored body does not pass the limit. With a limit
    // of 100 and 90 received, a piece of 20 ends the transfer and the body stays at 90.
    if (transfer->bodyLength + length > transfer->request.maxResponseLength) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->bodyLength += length;
    const auto& request = transfer->request;
    if (request.bodySink) {
        // The status is fetched here because judge() fills it in only at the end, while the sink
        // is to see it now. The content type is not set yet at this point. Bodies with a status
        // outside the accepted range bypass the sink and are kept in the response, where the
        // caller can read the error text.
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
        if (transfer->response.status >= request.minStatus && transfer->response.status <= request.maxStatus) {
            if (!request.bodySink(transfer->response, reinterpret_cast<const uint8_t*>(bytes), length)) {
                transfer->sinkRefused = true;
                return 0;
            }
            return length;
        }
    }
    transfer->response.body.insert(transfer->response.body.end(), bytes, bytes + length);
    return length;
}

// Curl calls this with one complete header line at a time, line ending included.
size_t onHeader(char* bytes, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string line(bytes, size * count);
    transfer->connected = true;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->bodyLength = 0;
        transfer->response.headers.clear();  // a new answer: after a redirect or an interim status
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        auto value = line.substr(colon + 1);
        // For a value made of blanks alone the search finds nothing and the whole value is erased,
        // which leaves an empty field.
        value.erase(0, value.find_first_not_of(" \t"));
        transfer->response.headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
}

// The worker thread: one curl multi handle serving every transfer.
class CurlWorker {
public:
    static constexpr int kBusyWait = 1000;          // ms
    static constexpr int kIdleWait = 24 * 3600000;  // ms: a day
    static constexpr int kExitHoldSeconds = 2;      // the longest a step of curl's keeps the exit waiting

    static CurlWorker& shared() {
        static CurlWorker* worker = new CurlWorker;  // lives for the process
        return *worker;
    }

    // Callable from any thread; commands run on the worker in the order posted. The wake-up also
    // counts when the worker is not yet in its poll: the next poll then returns at once, so a
    // command added just before it is not left waiting.
    void post(std::function<void()> work) {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(std::move(work));
        }
        curl_multi_wakeup(m_multi);
    }

    // A request that cannot be set up goes through finish() as well, so the caller learns of it
    // through the completion like any other failure.
    void add(const std::shared_ptr<Transfer>& transfer) {
        if (auto error = setUp(*transfer)) {
            finish(transfer, error);
            return;
        }
        m_transfers[transfer->easy] = transfer;
        curl_multi_add_handle(m_multi, transfer->easy);
    }

    // Ends a transfer once; a timer or cancel that arrives later finds the flag set and does
    // nothing. An error passed in, as for a timeout, takes the place of judge(), and curl's result
    // code matters only without one.
    void finish(const std::shared_ptr<Transfer>& transfer, std::optional<Error> error, CURLcode code = CURLE_OK) {
        if (transfer->finished) {
            return;
        }
        transfer->finished = true;
        transfer->timeout.reset();
        transfer->connectTimeout.reset();
        HttpResult result;
        // Must come before the handle is cleaned up, since judge() reads the status and content
        // type from it.
        result.error = error ? error : judge(*transfer, code);
        if (transfer->easy) {
            // The order matters to curl: a handle has to leave the multi handle before it is
            // cleaned up. Erasing the map entry drops the worker's own reference to the transfer.
            curl_multi_remove_handle(m_multi, transfer->easy);
            m_transfers.erase(transfer->easy);
            curl_easy_cleanup(transfer->easy);
            transfer->easy = nullptr;
        }
        // Freed after the handle, which refers to both until its clean-up. Either may be null
        // here, which curl accepts.
        curl_mime_free(transfer->mime);
        curl_slist_free_all(transfer->headers);
        transfer->mime = nullptr;
        transfer->headers = nullptr;
        result.response = std::move(transfer->response);
        auto completion = std::move(transfer->completion);
        // The completion is handed to the caller's queue and not called here, so slow work in it
        // does not hold up the other transfers.
        transfer->request.completionQueue.async([completion = std::move(completion), result = std::move(result)] {
            if (completion) {
                completion(result);
            }
        });
    }

    // Curl's connect time covers a connection that is up but has not answered yet; the flag covers
    // transfers that have received something, whatever time curl reports.
    bool isConnected(const Transfer& transfer) const {
        curl_off_t connectTime = 0;
        if (transfer.easy) {
            curl_easy_getinfo(transfer.easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        }
        return transfer.connected || connectTime > 0;
    }

private:
    CurlWorker() {
        // Curl's global set-up and the multi handle must exist before the thread starts, because
        // run() uses them at once.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        // It waits in curl's poll, not in ours: completions count once they reach their queue. It
        // lasts as long as the process: ended at exit, it would leave the TLS library's state for
        // its thread behind. At exit it stops between two steps before the TLS library's own
        // clean-up runs (registered before this, so run after it), which a transfer on its way
        // would otherwise use as it frees.
        m_thread = Thread(
            "plat.curl", [this] { run(); }, Thread::Counting::Uncounted);
        std::atexit([] { shared().holdForExit(); });
    }

    // Runs on the exiting thread. It raises the flag, wakes the worker from its poll and waits for
    // it to stop, releasing the mutex meanwhile so that the worker can see the flag. If a step
    // takes longer than two seconds, the exit goes ahead without it.
    void holdForExit() {
        std::unique_lock lock(m_mutex);
        m_exiting = true;
        curl_multi_wakeup(m_multi);
        m_held.wait_for(lock, std::chrono::seconds(kExitHoldSeconds), [this] { return m_heldForExit; });
    }

    void run() {
        for (;;) {
            std::vector<std::function<void()>> commands;
            {
                std::unique_lock lock(m_mutex);
                if (m_exiting) {
                    // Tells holdForExit() that no curl call is in progress. The wait below never
                    // ends, but it releases the mutex, which holdForExit() needs in order to
                    // return. Commands still queued are not run.
                    m_heldForExit = true;
                    m_held.notify_all();
                    m_held.wait(lock, [] { return false; });  // the process ends around it
                }
                // Takes the whole batch at once so that commands run without the lock. A command
                // may then call post() itself, which would deadlock on this mutex otherwise.
                commands.swap(m_commands);
            }
            for (auto& command : commands) {
                command();
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                auto found = m_transfers.find(message->easy_handle);
                if (found != m_transfers.end()) {
                    // A copy of the pointer is needed: finish() takes it by reference and erases
                    // the map entry, which would leave a reference into the map dangling. The
                    // result code is likewise passed by value, since curl's message does not
                    // survive removal of the handle.
                    auto transfer = found->second;
                    finish(transfer, std::nullopt, message->data.result);
                }
            }
            // With nothing to do it sleeps until a command wakes it.
            curl_multi_poll(m_multi, nullptr, 0, m_transfers.empty() ? kIdleWait : kBusyWait, nullptr);
        }
    }

    // Configures the curl handle from the request. On an error it returns at once and leaves what
    // it has allocated in the transfer, for finish() to free.
    static std::optional<Error> setUp(Transfer& transfer) {
        const auto& request = transfer.request;
        CURL* easy = transfer.easy = curl_easy_init();
        if (!easy) {
            return httpError(HttpErrorCode::Transport, "no transfer handle");
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // Restricts the first address and, on the next line, redirects as well, so an answer
        // cannot lead the transfer to another scheme such as file.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        // A ninth redirect fails the transfer, which judge() reports as a transport error.
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
        // Keeps curl from using signals for its timeouts, which is unsuitable in a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        if (!transfer.caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, transfer.caFile.c_str());
        }
        if (!request.userAgent.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
        }
        // libcurl otherwise waits for "100 Continue" before sending a large body.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        for (const auto& [name, value] : request.headers) {
            // A line break would end this field early and turn the remainder into further header
            // lines, so the request is refused before anything is sent.
            if ((name + value).find_first_of("\r\n") != std::string::npos) {
                return httpError(HttpErrorCode::BadRequest, "header field with a line break");
            }
            transfer.headers = curl_slist_append(transfer.headers, (name + ": " + value).c_str());
        }
        if (!request.parts.empty()) {
            // Form parts take precedence: when there are any, the request's body and contentType
            // are not used, and curl writes the multipart content type itself.
            transfer.mime = curl_mime_init(easy);
            for (const auto& part : request.parts) {
                curl_mimepart* field = curl_mime_addpart(transfer.mime);
                curl_mime_name(field, part.name.c_str());
                if (!part.filePath.empty()) {
                    // Curl reads the file while sending and does not load it here, so the file has
                    // to stay in place until the transfer ends.
                    if (curl_mime_filedata(field, part.filePath.c_str()) != CURLE_OK) {
                        return httpError(HttpErrorCode::BadRequest, "cannot read " + part.filePath.string());
                    }
                } else {
                    curl_mime_data(field, reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
                }
                // Comes after the file is attached, because curl then names the part after the
                // file itself; a name given in the request replaces that.
                if (!part.fileName.empty()) {
                    curl_mime_filename(field, part.fileName.c_str());
                }
                if (!part.mimeType.empty()) {
                    curl_mime_type(field, part.mimeType.c_str());
                }
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
        } else if (request.method == "POST" || request.method == "PUT" || !request.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // With the size given, a body that contains zero bytes is sent whole instead of being
            // measured as a C string. Curl does not copy the body: it stays in the transfer's
            // request, which must not change while the transfer runs.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            if (!request.contentType.empty()) {
                transfer.headers =
                    curl_slist_append(transfer.headers, ("Content-Type: " + request.contentType).c_str());
            }
        }
        // HEAD needs its own option, or curl would wait for a body that does not come. For other
        // methods just the method word is replaced: PUT is sent as the POST prepared above under
        // another name, and a DELETE without a body as a GET.
        if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (request.method != "GET" && request.method != "POST") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        // Set once the list is complete, Content-Type included. Curl keeps the pointer without
        // copying the list, so it must last until finish() frees it.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        return std::nullopt;
    }

    // Decides whether a transfer that curl has ended counts as a success. The status and content
    // type are filled in first, so that failed answers carry them too. The callbacks' own reasons
    // are tested before curl's code, which would hide them behind a general write error.
    static std::optional<Error> judge(Transfer& transfer, CURLcode code) {
        auto& response = transfer.response;
        if (transfer.easy) {
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
            char* type = nullptr;
            curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &type);
            // The text belongs to the handle and goes with it, hence the copy. It is null when the
            // answer names no type.
            response.contentType = type ? type : "";
        }
        if (transfer.tooLarge) {
            return httpError(HttpErrorCode::Transport, "the answer is larger than allowed");
        }
        if (transfer.sinkRefused) {
            return httpError(HttpErrorCode::Transport, "the answer's receiver refused it");
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            return httpError(HttpErrorCode::Timeout, curl_easy_strerror(code));
        }
        // These point to the request and not to the network: an address curl cannot use, or a file
        // part that could not be read during sending.
        if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT || code == CURLE_READ_ERROR) {
            return httpError(HttpErrorCode::BadRequest, curl_easy_strerror(code));
        }
        if (code != CURLE_OK) {
            return httpError(HttpErrorCode::Transport, curl_easy_strerror(code));
        }
        const auto& request = transfer.request;
        std::optional<Error> error;
        // The first failed check decides. A 404 that carries an HTML page is therefore reported as
        // a bad status, not as a wrong content type or bad JSON.
        if (response.status < request.minStatus || response.status > request.maxStatus) {
            error = httpError(HttpErrorCode::BadStatus, "status " + std::to_string(response.status));
        } else if (!request.acceptsContentType(response.contentType)) {
            error = httpError(HttpErrorCode::BadContentType, "content type \"" + response.contentType + "\"");
        } else if (request.responseKind == ResponseKind::Json) {
            auto json = parseJson(response.body);
            if (!json) {
                error = httpError(HttpErrorCode::BadBody, "the answer is not JSON");
            } else {
                response.json = std::move(*json);
            }
        }
        // For answers that did arrive but were not acceptable, the error itself carries the status
        // and type, so it can be understood without the response.
        if (error) {
            error->userInfo["status"] = Json::Int64(response.status);
            error->userInfo["contentType"] = response.contentType;
        }
        return error;
    }

    CURLM* m_multi = nullptr;
    std::mutex m_mutex;  // guards m_commands
    std::vector<std::function<void()>> m_commands;
    // Holds the reference that keeps a transfer alive while curl works on it, and finds it again
    // from the handle in a finished message.
    std::map<CURL*, std::shared_ptr<Transfer>> m_transfers;  // worker thread only
    std::condition_variable m_held;
    // Guarded by m_mutex, as is the next flag.
    bool m_exiting = false;      // the process exits: the thread stops at its next step
    bool m_heldForExit = false;  // it has stopped
    Thread m_thread;
};

// The caller's hold on a running transfer. The reference is weak, so keeping the task does not
// keep the answer in memory, and cancelling after the end has no effect.
class CurlTask : public HttpTask {
public:
    explicit CurlTask(std::weak_ptr<Transfer> transfer) : m_transfer(std::move(transfer)) {}
    void cancel() override { expire(m_transfer, HttpErrorCode::Cancelled, false); }

    // Ends the transfer with `code` unless it has ended, or (`unlessConnected`) is connected.
    static void expire(const std::weak_ptr<Transfer>& weak, HttpErrorCode code, bool unlessConnected) {
        // The checks run on the worker and not on the calling thread. They are thus made in turn
        // with finish(), and whether the transfer is connected is judged at the moment it would be
        // ended.
        CurlWorker::shared().post([weak, code, unlessConnected] {
            auto transfer = weak.lock();
            auto& worker = CurlWorker::shared();
            if (!transfer || (unlessConnected && worker.isConnected(*transfer))) {
                return;
            }
            const char* text = code == HttpErrorCode::Cancelled ? "cancelled" : "timed out";
            worker.finish(transfer, httpError(code, text));
        });
    }

private:
    std::weak_ptr<Transfer> m_transfer;
};

}  // namespace

std::shared_ptr<HttpTask> HttpClient::send(HttpClientRequest request, HttpCompletion completion) {
    auto transfer = std::make_shared<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->caFile = Settings::shared().string(SettingKeys::httpsCAFile);
    // The timers and the task get this weak reference. The transfer owns its timers, so a strong
    // one in them would form a cycle and neither would be freed.
    std::weak_ptr<Transfer> weak = transfer;
    const auto& sent = transfer->request;
    auto expiry = [&weak](double delay, bool unlessConnected) {
        return std::make_shared<DispatchTimer>(
            DispatchQueue::global(), 0.0,
            [weak, unlessConnected] { CurlTask::expire(weak, HttpErrorCode::Timeout, unlessConnected); }, delay);
    };
    // Both are in place before either starts: from then on only the worker touches the transfer's
    // (finish() lets them go), and these copies keep them alive until they are started.
    auto timeout = sent.timeout >= 0 ? expiry(sent.timeout, false) : nullptr;
    // A negative time means no timer at all. The connect timer leaves a transfer alone once it is
    // connected, while the general one ends it in any state.
    auto connectTimeout = sent.connectTimeout >= 0 ? expiry(sent.connectTimeout, true) : nullptr;
    transfer->timeout = timeout;
    transfer->connectTimeout = connectTimeout;
    for (const auto& timer : {timeout, connectTimeout}) {
        if (timer) {
            timer->start();
        }
    }
    // The command holds a strong reference until add() has put the transfer in the map. The timers
    // are already running, so time spent waiting for the worker counts towards them.
    CurlWorker::shared().post([transfer] { CurlWorker::shared().add(transfer); });
    return std::make_shared<CurlTask>(weak);
}

// Blocks the calling thread until the answer is there. The request's own queue is replaced by the
// global one, since the caller may be occupying its own queue while it waits. It must not be
// called from a body sink: that runs on the worker thread, which would then wait for itself.
HttpResult HttpClient::sendSynchronously(HttpClientRequest request) {
    request.completionQueue = DispatchQueue::global();
    Semaphore done;
    HttpResult result;
    // Capturing the locals by reference works because wait() returns only after the signal, and
    // the result is stored before that.
    send(std::move(request), [&](const HttpResult& answer) {
        result = answer;
        done.signal();
    });
    done.wait();
    return result;
}

}  // namespace plat::http
