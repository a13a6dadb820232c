/*
 * Serves a small in-memory file store over HTTP, with answer() as the entry point for requests.
 * The token exchange comes first and needs no bearer token; other paths are checked against the
 * valid tokens and then dispatched under m_mutex. listing(), download() and metadata() rely on
 * that lock being held and must not take it again. Folder listings and downloads can be parked
 * half-way and are finished by the release calls. To let everything through, turn holding off
 * before releasing, because a release leaves the hold flag as it is.
 */
#include "tests/support/peers/FakeDropbox.h"

#include "platform/crypto/RandomBytes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/URL.h"
#include "platform/http/HttpStreamWriter.h"

#include <cstdio>

namespace support {

namespace {

// "/a/b.txt" gives "/a", while "/a" and a path without a slash both give "/". Climbing with it
// therefore ends at the root.
std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::shared_ptr<plat::http::HttpResponse> apiError(const std::string& summary, int status) {
    plat::Value error(Json::objectValue);
    error["error_summary"] = summary;
    // The tag is the summary up to its first slash: "path/not_found/" gives "path".
    error["error"][".tag"] = summary.substr(0, summary.find('/'));
    return LoopbackHttpService::json(error, status);
}

}  // namespace

FakeDropbox::FakeDropbox(Options options)
    : m_options(std::move(options)),
      m_grants(m_options.appKey),
      m_service([this](const RecordedRequest& r) { return answer(r); }) {
    // Without this entry a listing of the root would answer "path/not_found/" until the end of
    // time, since putFile() stops short of adding "/".
    m_folders.insert("/");
}

plat::Value FakeDropbox::settings() const {
    plat::Value settings(Json::objectValue);
    settings["dropboxAppKey"] = m_options.appKey;
    settings["dropboxAppSecret"] = "testappsecret01";
    settings["dropboxAuthorizeURL"] = m_service.baseURL() + "/oauth2/authorize";
    settings["dropboxAPIURL"] = m_service.baseURL();
    settings["dropboxContentURL"] = m_service.baseURL();
    return settings;
}

void FakeDropbox::putFile(const std::string& path, const plat::Data& bytes) {
    std::lock_guard lock(m_mutex);
    char rev[32];
    // The counter goes up on each write, also when the path exists already, so a rewritten file
    // gets a new revision. The first write gives "000000001".
    std::snprintf(rev, sizeof rev, "%09x", unsigned(++m_revision));
    m_files[path] = File{bytes, rev};
    // Adds each missing ancestor: for "/a/b/c.jpg" that is "/a/b" and then "/a". The set ignores
    // those already there.
    for (std::string folder = parentOf(path); folder != "/"; folder = parentOf(folder)) {
        m_folders.insert(folder);
    }
}

// Does not create the folder: listing() looks it up among the known folders first, so a file must
// have been put in or below it for the entry to show.
void FakeDropbox::listRawEntry(const std::string& folder, const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_rawEntries[folder].push_back(path);
}

void FakeDropbox::failListing(const std::string& folder, bool fail) {
    std::lock_guard lock(m_mutex);
    if (fail) {
        m_failingFolders.insert(folder);
    } else {
        m_failingFolders.erase(folder);
    }
}

// Changes the flag only; listings already waiting stay so until releaseHeldListings().
void FakeDropbox::holdFolderListings(bool hold) {
    std::lock_guard lock(m_mutex);
    m_holdListings = hold;
}

void FakeDropbox::releaseHeldListings() {
    std::vector<std::pair<plat::http::HttpResponse::Answer, std::shared_ptr<plat::http::HttpResponse>>> held;
    {
        std::lock_guard lock(m_heldListingsMutex);
        // Takes the waiting listings out under the lock and answers them after it is dropped, so
        // no answer callback runs with the mutex held. Listings held after the swap wait for the
        // next release.
        held.swap(m_heldListings);
    }
    for (auto& [answer, response] : held) {
        answer(response);
    }
}

std::string FakeDropbox::approve(const std::string& authorizationURL) {
    return m_grants.approve(authorizationURL);
}

void FakeDropbox::expireTokens() {
    std::lock_guard lock(m_mutex);
    // m_issued is left alone, so issuedTokens() still reports the expired ones.
    m_tokens.clear();
}

void FakeDropbox::holdDownloads(bool hold) {
    std::lock_guard lock(m_mutex);
    m_hold = hold;
}

// Sends each waiting download its second half and ends the stream. Downloads begun later are held
// again if holding is still on.
void FakeDropbox::releaseHeldDownloads() {
    std::lock_guard lock(m_mutex);
    for (auto& [writer, rest] : m_held) {
        writer->write(rest);
        writer->close();
    }
    m_held.clear();
}

std::vector<std::string> FakeDropbox::issuedTokens() const {
    std::lock_guard lock(m_mutex);
    return m_issued;
}

// Must be called without m_mutex, which it takes itself once the grant has been redeemed. A code
// that fails the check gets 400 and leaves no token behind.
std::shared_ptr<plat::http::HttpResponse> FakeDropbox::token(const RecordedRequest& request) {
    if (!m_grants.redeem(request.form())) {
        plat::Value error(Json::objectValue);
        error["error"] = "invalid_grant";
        return LoopbackHttpService::json(error, 400);
    }
    std::lock_guard lock(m_mutex);
    std::string token = "sl." + plat::base64URLEncode(plat::randomBytes(24));
    m_tokens.insert(token);
    m_issued.push_back(token);
    plat::Value answer(Json::objectValue);
    answer["access_token"] = token;
    answer["token_type"] = "bearer";
    answer["account_id"] = m_options.accountId;
    answer["uid"] = "12345";
    return LoopbackHttpService::json(answer);
}

// Call with m_mutex held. A path that is not a known file is described as a folder, so callers
// check that the path exists beforehand.
plat::Value FakeDropbox::metadata(const std::string& path) const {
    plat::Value entry(Json::objectValue);
    auto file = m_files.find(path);
    entry[".tag"] = file == m_files.end() ? "folder" : "file";
    entry["name"] = nameOf(path);
    entry["path_display"] = path;
    entry["path_lower"] = path;
    entry["id"] = "id:" + path;
    if (file != m_files.end()) {
        entry["rev"] = file->second.rev;
        entry["size"] = Json::UInt64(file->second.bytes.size());
    }
    return entry;
}

// Rebuilds the whole list for each page and cuts out a slice from `from`: folders first, then
// files, both in path order, then the raw entries. With three entries and a page size of 2, the
// first page ends at 2 with has_more true and the second runs from 2 to 3 with has_more false. A
// file added between two pages can shift the entries that follow.
std::shared_ptr<plat::http::HttpResponse> FakeDropbox::listing(const std::string& folder, size_t from) {
    std::vector<std::string> children;
    for (const auto& name : m_folders) {
        // The root's parent is itself, so without the first test "/" would be listed as its own
        // child.
        if (name != "/" && parentOf(name) == folder) {
            children.push_back(name);
        }
    }
    for (const auto& [name, file] : m_files) {
        if (parentOf(name) == folder) {
            children.push_back(name);
        }
    }
    // This comes before the failure test, so an unknown folder answers 409 even when it is set to
    // fail.
    if (!m_folders.count(folder)) {
        return apiError("path/not_found/", 409);
    }
    if (m_failingFolders.count(folder)) {
        return apiError("internal_error/", 500);
    }
    std::vector<plat::Value> entries;
    for (const auto& name : children) {
        entries.push_back(metadata(name));
    }
    if (auto raw = m_rawEntries.find(folder); raw != m_rawEntries.end()) {
        for (const auto& path : raw->second) {
            plat::Value entry(Json::objectValue);
            entry[".tag"] = "file";
            entry["name"] = nameOf(path);
            entry["path_display"] = path;
            entry["path_lower"] = path;
            entry["id"] = "id:raw" + path;
            entry["rev"] = "0000raw01";
            entry["size"] = 1;
            entries.push_back(entry);
        }
    }
    plat::Value answer(Json::objectValue);
    answer["entries"] = plat::Value(Json::arrayValue);
    size_t end = std::min(entries.size(), from + m_options.pageSize);
    for (size_t i = from; i < end; ++i) {
        answer["entries"].append(entries[i]);
    }
    // The cursor holds all the state of a listing: the folder and the index of the next entry. For
    // "/a" after two entries the folder part is "L2E" and the number is 2. The URL-safe alphabet
    // has no dot, so the last dot splits the two parts.
    answer["cursor"] = plat::base64URLEncode(plat::Data(folder.begin(), folder.end())) + "." + std::to_string(end);
    answer["has_more"] = end < entries.size();
    return LoopbackHttpService::json(answer);
}

std::shared_ptr<plat::http::HttpResponse> FakeDropbox::download(const std::string& path, bool thumbnail) {
    auto file = m_files.find(path);
    if (file == m_files.end()) {
        return apiError("path/not_found/", 409);
    }
    plat::Data bytes = thumbnail && !m_options.thumbnailsAreFiles
                           ? plat::Data{0xFF, 0xD8, 0xFF, 0xE0, 't', 'h', 'u', 'm', 'b', 0xFF, 0xD9}
                           : file->second.bytes;
    plat::http::HttpResponse::Headers headers = {{"Content-Type", "application/octet-stream"},
                                                 {"Dropbox-API-Result", plat::writeJson(metadata(path))}};
    // Thumbnails are sent at once even while downloads are held.
    if (!m_hold || thumbnail) {
        return plat::http::HttpResponse::data(bytes, 200, headers);
    }
    // States the full length although only half is sent at first, so the client can tell that the
    // body is not complete.
    headers.emplace_back("Content-Length", std::to_string(bytes.size()));
    // The block locks m_mutex, which answer() holds while this response is made, so it must run
    // after answer() has returned. It has its own copy of the bytes, so a later putFile() does not
    // change the second half. Of 5 bytes, 2 go out now and 3 wait.
    return plat::http::HttpResponse::stream(
        [this, bytes](std::shared_ptr<plat::http::HttpStreamWriter> writer) {
            size_t half = bytes.size() / 2;
            writer->write(plat::Data(bytes.begin(), bytes.begin() + long(half)));
            std::lock_guard lock(m_mutex);
            m_held.emplace_back(writer, plat::Data(bytes.begin() + long(half), bytes.end()));
        },
        200, headers);
}

std::shared_ptr<plat::http::HttpResponse> FakeDropbox::answer(const RecordedRequest& request) {
    // Handled before the lock, because token() takes m_mutex itself and the client has no bearer
    // token yet.
    if (request.path == "/oauth2/token") {
        return token(request);
    }
    std::lock_guard lock(m_mutex);
    auto authorization = request.header("Authorization").value_or("");
    if (authorization.rfind("Bearer ", 0) != 0 || !m_tokens.count(authorization.substr(7))) {
        return apiError("invalid_access_token/", 401);
    }
    bool content = request.path == "/2/files/download" || request.path == "/2/files/get_thumbnail_v2";
    // The two content calls carry their JSON argument in a header, the others in the body.
    auto argument = plat::parseJson(content ? request.header("Dropbox-API-Arg").value_or("") : request.body, false);
    if (!argument) {
        return LoopbackHttpService::text("Error in call: the argument is not JSON", 400);
    }
    if (request.path == "/2/users/get_current_account") {
        plat::Value account(Json::objectValue);
        account["account_id"] = m_options.accountId;
        account["name"]["display_name"] = m_options.displayName;
        account["email"] = "test@example.invalid";
        return LoopbackHttpService::json(account);
    }
    if (request.path == "/2/files/list_folder") {
        std::string path = (*argument).get("path", "").asString();
        // The API names the root with an empty path, while m_folders keeps it as "/". The listing
        // is made here, so a held answer shows the files as they were at the time of the request.
        auto response = listing(path.empty() ? "/" : path, 0);
        if (!m_holdListings || path.empty()) {
            return response;
        }
        // The deferred block runs later, on the server's queue: a release that came in between
        // has turned holding off, and then the answer goes at once.
        return plat::http::HttpResponse::deferred([this, response](plat::http::HttpResponse::Answer answer) {
            // Kept locked from the check to the insertion, so a release cannot slip between them
            // and leave this listing behind. The order is m_heldListingsMutex, then m_mutex;
            // taking them the other way round elsewhere could deadlock.
            std::unique_lock held(m_heldListingsMutex);
            bool holding = false;
            {
                std::lock_guard lock(m_mutex);
                holding = m_holdListings;
            }
            if (!holding) {
                held.unlock();
                answer(response);
                return;
            }
            m_heldListings.emplace_back(std::move(answer), response);
        });
    }
    // Continuation pages are answered at once, even while folder listings are held.
    if (request.path == "/2/files/list_folder/continue") {
        std::string cursor = (*argument).get("cursor", "").asString();
        size_t dot = cursor.rfind('.');
        std::string encoded = cursor.substr(0, dot);
        // Undoes the URL-safe alphabet and restores the padding for the plain decoder: "L2E"
        // becomes "L2E=".
        for (char& c : encoded) {
            c = c == '-' ? '+' : c == '_' ? '/' : c;
        }
        while (encoded.size() % 4) {
            encoded.push_back('=');
        }
        auto folder = plat::base64Decode(encoded);
        // Refuses a cursor with no dot, an undecodable folder, or a missing or non-numeric index,
        // such as "L2E", "L2E." and "L2E.x". The tests for the dot and the digits must precede
        // std::stoul, which throws on text that is not a number.
        if (dot == std::string::npos || !folder || dot + 1 >= cursor.size() ||
            cursor.find_first_not_of("0123456789", dot + 1) != std::string::npos) {
            return apiError("reset/", 409);
        }
        return listing(std::string(folder->begin(), folder->end()), std::stoul(cursor.substr(dot + 1)));
    }
    if (request.path == "/2/files/get_temporary_link") {
        std::string path = (*argument).get("path", "").asString();
        if (!m_files.count(path)) {
            return apiError("path/not_found/", 409);
        }
        plat::Value answer(Json::objectValue);
        answer["metadata"] = metadata(path);
        answer["link"] =
            m_service.baseURL() + "/temporary" + plat::URL::percentEscape(path, plat::URL::kPathCharacters);
        return LoopbackHttpService::json(answer);
    }
    if (request.path == "/2/files/download") {
        return download((*argument).get("path", "").asString(), false);
    }
    if (request.path == "/2/files/get_thumbnail_v2") {
        return download((*argument)["resource"].get("path", "").asString(), true);
    }
    return nullptr;
}

}  // namespace support
