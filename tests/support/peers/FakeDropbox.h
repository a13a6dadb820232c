#pragma once
// The Dropbox web service for tests, on 127.0.0.1: the sign-in's authorisation (approve() stands in
// for the user in the browser) and token exchange with the PKCE check, and the parts of the API
// the app uses: the current account, folder listings in pages with their continuation, temporary
// links, thumbnails and file downloads. Files are kept in memory by path with a revision that
// changes with each write. A download may be held after its first half, as a slow network.

#include "platform/foundation/Data.h"
#include "tests/support/peers/FakeOAuthGrants.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace plat::http {
class HttpStreamWriter;
}

namespace support {

class FakeDropbox {
public:
    struct Options {
        std::string appKey = "testappkey00001";
        std::string accountId = "dbid:AAtestuser";
        std::string displayName = "Test User";
        size_t pageSize = 2;              // entries per listing page
        bool thumbnailsAreFiles = false;  // a thumbnail is the file's own bytes, not a fixed stand-in
    };

    explicit FakeDropbox(Options options);
    FakeDropbox() : FakeDropbox(Options{}) {}

    // The settings that point the app at this service.
    plat::Value settings() const;
    const LoopbackHttpService& service() const { return m_service; }

    // Writes a file (its folders appear with it) and gives it a new revision.
    void putFile(const std::string& path, const plat::Data& bytes);
    // Lists a file entry in the folder under exactly this path, however it is spelt; the entry has
    // no bytes behind it.
    void listRawEntry(const std::string& folder, const std::string& path);
    // The folder's listing answers an error until told otherwise.
    void failListing(const std::string& folder, bool fail = true);
    // Listings of folders other than the root wait, once made, until released.
    void holdFolderListings(bool hold);
    void releaseHeldListings();
    // The address the browser would be sent back to after the user allowed the app, for an
    // authorisation address the app opened: its redirect with a new code and the same state.
    std::string approve(const std::string& authorizationURL);
    // Every token issued so far stops working: requests are answered 401.
    void expireTokens();
    // Downloads stop after their first half until released.
    void holdDownloads(bool hold);
    void releaseHeldDownloads();
    std::vector<std::string> issuedTokens() const;

private:
    std::shared_ptr<plat::http::HttpResponse> answer(const RecordedRequest& request);
    std::shared_ptr<plat::http::HttpResponse> token(const RecordedRequest& request);
    std::shared_ptr<plat::http::HttpResponse> listing(const std::string& folder, size_t from);
    std::shared_ptr<plat::http::HttpResponse> download(const std::string& path, bool thumbnail);
    plat::Value metadata(const std::string& path) const;

    struct File {
        plat::Data bytes;
        std::string rev;
    };
    Options m_options;
    mutable std::mutex m_mutex;  // guards everything below
    std::map<std::string, File> m_files;
    std::set<std::string> m_folders;
    std::map<std::string, std::vector<std::string>> m_rawEntries;  // by folder
    std::set<std::string> m_failingFolders;
    bool m_holdListings = false;
    std::mutex m_heldListingsMutex;  // guards m_heldListings: they are kept from the server's queue
    std::vector<std::pair<plat::http::HttpResponse::Answer, std::shared_ptr<plat::http::HttpResponse>>> m_heldListings;
    FakeOAuthGrants m_grants;
    std::set<std::string> m_tokens;  // valid
    std::vector<std::string> m_issued;
    int m_revision = 0;
    bool m_hold = false;
    std::vector<std::pair<std::shared_ptr<plat::http::HttpStreamWriter>, plat::Data>> m_held;
    LoopbackHttpService m_service;  // last: stopped first
};

}  // namespace support
