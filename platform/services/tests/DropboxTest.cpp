/*
 * Drives the Dropbox session and REST client against a fake server, with sign-in going through a
 * real loopback redirect. A test links the session first, then starts a request and calls next(),
 * which waits for the delegate's answer in a shared log. The client and the session report to the
 * same log, so their relative order can be checked. Timeouts run on the test app's manual clock,
 * while network transfers take real time and are polled for.
 */
#include "platform/core/RunLoop.h"
#include "platform/crypto/RandomBytes.h"
#include "platform/foundation/Log.h"
#include "platform/services/DropboxRestClient.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/LoopbackRedirect.h"
#include "platform/services/OAuthSignIn.h"
#include "platform/services/SecretStore.h"
#include "platform/services/tests/ServiceTestApp.h"
#include "tests/support/Subprocess.h"
#include "tests/support/peers/FakeDropbox.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace plat::services;
using plat::testing::waitUntil;

// Every answer of the client, in order, and whether one came off the main thread.
class ClientLog : public DropboxRestClientDelegate,
                  public DropboxSessionDelegate,
                  public DropboxNetworkRequestDelegate {
public:
    // The flag is sticky: one call off the main thread keeps it true for the rest of the test, so
    // a single check at the end covers the events before it.
    void note(const std::string& event) {
        offMain = offMain || !plat::RunLoop::isMainThread();
        events.push_back(event);
    }
    void restClientLoadedAccountInfo(DropboxRestClient&, const DropboxAccountInfo& info) override {
        // The result is stored before the event is noted, so a test that has seen the event can
        // read the field at once. The other callbacks with a payload keep the same order.
        account = info;
        note("account");
    }
    void restClientLoadAccountInfoFailedWithError(DropboxRestClient&, const plat::Error& e) override {
        // One field serves the different failures, so it holds the latest error and must be read
        // before another request fails.
        error = e;
        note("account failed");
    }
    void restClientLoadedMetadata(DropboxRestClient&, const DropboxMetadata& m) override {
        metadata = m;
        note("metadata " + m.path);
    }
    void restClientMetadataUnchangedAtPath(DropboxRestClient&, const std::string& path) override {
        note("unchanged " + path);
    }
    void restClientLoadMetadataFailedWithError(DropboxRestClient&, const plat::Error& e) override {
        error = e;
        note("metadata failed");
    }
    void restClientLoadedStreamableURLForFile(DropboxRestClient&, const plat::URL& url,
                                              const std::string& path) override {
        note("streamable " + path + " " + url.absoluteString());
    }
    void restClientLoadedThumbnail(DropboxRestClient&, const std::string& destPath) override {
        note("thumbnail " + destPath);
    }
    void restClientLoadThumbnailFailedWithError(DropboxRestClient&, const plat::Error& e) override {
        error = e;
        note("thumbnail failed");
    }
    void restClientLoadedFile(DropboxRestClient&, const std::string& destPath) override { note("file " + destPath); }
    void restClientLoadProgressForFile(DropboxRestClient&, double p, const std::string&) override {
        // Progress stays out of the event list, because next() would otherwise take a progress
        // report for the answer. As note() is bypassed, the thread check is repeated here.
        offMain = offMain || !plat::RunLoop::isMainThread();
        progress.push_back(p);
    }
    void restClientLoadFileFailedWithError(DropboxRestClient&, const plat::Error& e) override {
        error = e;
        note("file failed");
    }
    void sessionDidReceiveAuthorizationFailure(DropboxSession&, const std::string& userId) override {
        note("authorization failure " + userId);
    }
    // Counted without an event, for the same reason as progress: next() should see answers alone.
    void networkRequestStarted() override { ++started; }
    void networkRequestStopped() override { ++stopped; }

    std::vector<std::string> events;
    std::vector<double> progress;
    DropboxAccountInfo account;
    DropboxMetadata metadata;
    plat::Error error;
    int started = 0;
    int stopped = 0;
    bool offMain = false;
};

class DropboxTest : public ::testing::Test {
protected:
    DropboxTest() : app(dropbox.settings()) {}

    // Also makes the new session the shared one, replacing the session left by an earlier test.
    std::shared_ptr<DropboxSession> makeSession() {
        auto made = DropboxSession::create("testappkey00001", "testappsecret01", "dropbox");
        DropboxSession::setSharedSession(made);
        made->setDelegate(log);
        return made;
    }
    // Links as a user would: the browser follows the approval back to the app.
    void link() {
        // A failed ASSERT here returns from link() but not from the calling test, which then goes
        // on with an unlinked session.
        session->linkFromController(nullptr);
        ASSERT_EQ(ServiceTestApp::visit(dropbox.approve(app.lastOpenedURL())), 200);
        ASSERT_TRUE(waitUntil([&] { return session->isLinked(); }));
    }
    // Waits for the next answer of the client.
    std::string next() {
        // Counts from the moment of the call: an event already in the log is passed over. Call it
        // right after the request, before anything else lets answers arrive. With two events
        // logged, seen is 2 and the result is events[2], or an empty string if the wait times out.
        size_t seen = log->events.size();
        EXPECT_TRUE(waitUntil([&] { return log->events.size() > seen; }));
        return log->events.size() > seen ? log->events[seen] : "";
    }

    // The order of these members matters. The fake server comes before the app, whose constructor
    // takes the server's settings, and the log comes before the session, because makeSession()
    // hands it over as the delegate.
    support::FakeDropbox dropbox;
    ServiceTestApp app;
    plat::LogCapture logged;
    std::shared_ptr<ClientLog> log = std::make_shared<ClientLog>();
    std::shared_ptr<DropboxSession> session = makeSession();
};

TEST_F(DropboxTest, LinksThroughTheBrowserWithTheCodeChallengeAndState) {
    session->linkFromController(nullptr);
    auto opened = plat::URL::parse(app.lastOpenedURL());
    ASSERT_TRUE(opened);
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
    // URL begins with this prefix.
    EXPECT_EQ(opened->absoluteString().rfind(dropbox.service().baseURL() + "/oauth2/authorize?", 0), 0u);
    std::map<std::string, std::string> query;
    for (const auto& item : opened->queryItems()) {
        query[item.name] = item.value.value_or("");
    }
    EXPECT_EQ(query["client_id"], "testappkey00001");
    EXPECT_EQ(query["code_challenge_method"], "S256");
    // An S256 challenge is a SHA-256 digest in unpadded base64url: 256 bits at 6 bits a character
    // need 43 characters.
    EXPECT_EQ(query["code_challenge"].size(), 43u);
    EXPECT_EQ(query["state"], session->signIn()->state());
    EXPECT_EQ(query["redirect_uri"].rfind("http://127.0.0.1:", 0), 0u);

    // A redirect with another state is refused and links nothing.
    std::string approved = dropbox.approve(app.lastOpenedURL());
    // Keeps what stands before the state parameter and swaps in another state, so the redirect
    // differs from the approved one in its state and in whatever followed it.
    std::string forged = approved.substr(0, approved.find("&state=")) + "&state=forged";
    EXPECT_EQ(ServiceTestApp::visit(forged), 400);
    app.clock.advance(0);
    EXPECT_FALSE(session->isLinked());
    EXPECT_TRUE(app.delegate->urls.empty());

    // The genuine redirect still works after the forged one, so a refusal must not use up or close
    // the pending sign-in.
    EXPECT_EQ(ServiceTestApp::visit(approved), 200);
    ASSERT_TRUE(waitUntil([&] { return session->isLinked(); }));
    EXPECT_EQ(app.delegate->urls, std::vector<std::string>{"db-testappkey00001://2/connect?state=" + query["state"]});
    EXPECT_EQ(session->userIds(), std::vector<std::string>{"dbid:AAtestuser"});
    // The token outlives the session, as the app makes a new one after linking.
    EXPECT_TRUE(DropboxSession::create("testappkey00001", "testappsecret01", "dropbox")->isLinked());
    EXPECT_EQ(ServiceTestApp::visit(approved), 410);  // used once
    // The listener stays up for a short delay after success, which is why the repeated visit above
    // still gets an HTTP answer. Once the delay has passed, visit() returns 0 instead of a status.
    app.clock.advance(LoopbackRedirect::kCloseDelay);
    EXPECT_EQ(ServiceTestApp::visit(approved), 0);  // the listener has closed

    // Unlinking has to remove the stored token as well as the session's own state, or the new
    // session created below would find it and be linked again.
    session->unlinkAll();
    EXPECT_FALSE(session->isLinked());
    EXPECT_FALSE(DropboxSession::create("testappkey00001", "testappsecret01", "dropbox")->isLinked());
    EXPECT_FALSE(app.delegate->offMainThread);
}

// Without its key (an empty one is none) the service is off: no sign-in opens, and a token left
// under no key does not make the session linked.
TEST_F(DropboxTest, WithoutAKeyNoSignInStartsAndNothingIsLinked) {
    ASSERT_TRUE(SecretStore::shared().store("dropbox", "", R"({"access_token": "left", "uid": "u"})"));
    auto keyless = DropboxSession::create("", "", "dropbox");
    EXPECT_FALSE(keyless->isConfigured());
    EXPECT_FALSE(keyless->isLinked());
    keyless->linkFromController(nullptr);
    // Gives a sign-in that had been queued the chance to show itself before the checks that
    // nothing was opened.
    app.clock.advance(1);
    EXPECT_FALSE(keyless->signIn());
    EXPECT_EQ(app.lastOpenedURL(), "");
    // Comparing the whole list also shows that the message is logged once, although the session is
    // created, queried and asked to link.
    EXPECT_EQ(logged.lines(), std::vector<std::string>{"Dropbox is off: the setting dropboxAppKey is missing."});
}

TEST_F(DropboxTest, SignInGivesUpAfterFiveMinutes) {
    session->linkFromController(nullptr);
    // The approval is obtained before the timeout but visited after it, so the visit fails because
    // the listener is gone and not because the user never approved.
    std::string approved = dropbox.approve(app.lastOpenedURL());
    app.clock.advance(LoopbackRedirect::kDefaultTimeout);
    EXPECT_EQ(ServiceTestApp::visit(approved), 0);
    EXPECT_FALSE(session->isLinked());
    EXPECT_TRUE(logged.contains("Dropbox sign-in failed: The sign-in took too long."));
}

TEST_F(DropboxTest, ListsTheAccountAndEveryPageWithAHashThatTellsUnchanged) {
    // The order of the uploads fixes the revisions expected below. The five files get 1 to 5, so
    // /docs/d.docx takes 4, and that number is absent from the root listing, where /e.txt has 5.
    for (const char* path : {"/a.pdf", "/b.jpg", "/c.mp4", "/docs/d.docx", "/e.txt"}) {
        dropbox.putFile(path, plat::Data{'x'});
    }
    link();
    DropboxRestClient::setNetworkRequestDelegate(log);
    auto client = DropboxRestClient::create(session);
    client->setDelegate(log);

    client->loadAccountInfo();
    EXPECT_EQ(next(), "account");
    EXPECT_EQ(log->account.displayName, "Test User");
    EXPECT_EQ(log->account.userId, "dbid:AAtestuser");

    client->loadMetadata("/");
    EXPECT_EQ(next(), "metadata /");
    // The root's five entries arrive in three pages, the first answer and two continuations, yet
    // the delegate hears of them in one event with the contents joined.
    EXPECT_EQ(dropbox.service().requestsTo("/2/files/list_folder/continue").size(), 2u);
    std::vector<std::string> listed;
    for (const auto& entry : log->metadata.contents) {
        listed.push_back(entry.path + (entry.isDirectory ? " folder" : " " + entry.rev));
    }
    // The folder is listed ahead of the files, which puts /b.jpg at index 2. The revision check
    // further down relies on that position.
    EXPECT_EQ(listed, (std::vector<std::string>{"/docs folder", "/a.pdf 000000001", "/b.jpg 000000002",
                                                "/c.mp4 000000003", "/e.txt 000000005"}));
    std::string hash = log->metadata.hash;

    // Given the hash of the last listing, the client answers "unchanged" when nothing differs.
    // That callback carries no metadata, so the log keeps the earlier listing.
    client->loadMetadata("/", hash);
    EXPECT_EQ(next(), "unchanged /");

    // Replacing the file is the sixth upload, hence revision 6 below. The old hash no longer
    // matches, and a full listing comes back.
    dropbox.putFile("/b.jpg", plat::Data{'y'});
    client->loadMetadata("/", hash);
    EXPECT_EQ(next(), "metadata /");
    EXPECT_NE(log->metadata.hash, hash);
    EXPECT_EQ(log->metadata.contents[2].rev, "000000006");

    client->loadMetadata("/docs");
    EXPECT_EQ(next(), "metadata /docs");
    ASSERT_EQ(log->metadata.contents.size(), 1u);
    EXPECT_EQ(log->metadata.contents[0].path, "/docs/d.docx");

    client->loadStreamableURL("/c.mp4");
    EXPECT_EQ(next(), "streamable /c.mp4 " + dropbox.service().baseURL() + "/temporary/c.mp4");

    // Six loads were made: the account, four listings and one streamable URL. The continuation
    // pages of the first listing do not add to the count, and each start has its matching stop.
    EXPECT_EQ(log->started, 6);
    EXPECT_EQ(log->stopped, 6);
    EXPECT_FALSE(log->offMain);
    // The network delegate is set on the class and not on this client, so it is cleared here to
    // keep later tests from reporting to this test's log.
    DropboxRestClient::setNetworkRequestDelegate({});
}

TEST_F(DropboxTest, FilesArriveWholeWithProgressAndThumbnailsAtTheirPath) {
    // Three MiB is large enough for several progress reports, and random content makes a lost,
    // repeated or misplaced block show up in the comparison.
    plat::Data bytes = plat::randomBytes(3 << 20);
    dropbox.putFile("/movie.mp4", bytes);
    dropbox.putFile("/photo.jpg", plat::Data{'j'});
    link();
    auto client = DropboxRestClient::create(session);
    client->setDelegate(log);
    auto folder = app.home.path() / "mirror";
    std::filesystem::create_directories(folder);

    client->loadFile("/movie.mp4", (folder / "movie.mp4").string());
    EXPECT_EQ(next(), "file " + (folder / "movie.mp4").string());
    // cmp reads the expected bytes from standard input and exits with 0 only if both content and
    // length agree.
    EXPECT_EQ(
        support::runProcess({"cmp", (folder / "movie.mp4").string(), "-"}, std::string(bytes.begin(), bytes.end()))
            .exitCode,
        0);
    // Two reports or more mean that progress was given along the way and not just at the end. They
    // must not go backwards, and the last one is exactly 1.0.
    ASSERT_GE(log->progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(log->progress.begin(), log->progress.end()));
    EXPECT_EQ(log->progress.back(), 1.0);

    client->loadThumbnail("/photo.jpg", "small", (folder / "photo.jpg").string());
    EXPECT_EQ(next(), "thumbnail " + (folder / "photo.jpg").string());
    // The size name "small" has to reach the server as w64h64, inside the JSON that travels in
    // this request header.
    auto argument = dropbox.service().requestsTo("/2/files/get_thumbnail_v2").back().header("Dropbox-API-Arg");
    EXPECT_NE(argument.value_or("").find("\"size\":\"w64h64\""), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(folder / "photo.jpg"), 11u);

    // A file that is not there fails and leaves nothing behind.
    client->loadFile("/gone.mp4", (folder / "gone.mp4").string());
    EXPECT_EQ(next(), "file failed");
    EXPECT_EQ(log->error.code, 409);
    // The two entries are movie.mp4 and photo.jpg. An empty gone.mp4 or a leftover temporary file
    // would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    EXPECT_FALSE(log->offMain);
}

TEST_F(DropboxTest, ACancelMidFileLeavesNoPartialFile) {
    dropbox.putFile("/big.mov", plat::randomBytes(1 << 20));
    link();
    auto client = DropboxRestClient::create(session);
    client->setDelegate(log);
    auto folder = app.home.path() / "mirror";
    std::filesystem::create_directories(folder);
    // Must be set before the load starts, or the download could finish before there is anything to
    // cancel.
    dropbox.holdDownloads(true);

    client->loadFile("/big.mov", (folder / "big.mov").string());
    // Half the file is there (progress is reported in steps of at least 1%).
    ASSERT_TRUE(waitUntil([&] { return !log->progress.empty() && log->progress.back() >= 0.45; }));
    client->cancelFileLoad("/big.mov");
    // The request leaves the client's count at once, although its transfer is still being held by
    // the server.
    EXPECT_EQ(client->requestCount(), 0u);
    app.clock.advance(1);
    // Releasing the rest after the cancel lets late data arrive, which must neither recreate the
    // file nor produce an answer.
    dropbox.releaseHeldDownloads();
    app.clock.advance(1);
    // The transfer ends on the HTTP client's own thread, which the clock does not wait for.
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::is_empty(folder); }));
    app.clock.advance(1);
    // Linking adds no event to the log either, so an empty list covers the whole test.
    EXPECT_TRUE(log->events.empty());  // a cancel reports nothing
}

TEST_F(DropboxTest, AnExpiredTokenReachesTheSessionDelegateAndIsNeverLogged) {
    auto client = DropboxRestClient::create(session);
    client->setDelegate(log);
    client->loadAccountInfo();
    EXPECT_EQ(next(), "account failed");  // not linked: nothing is asked
    EXPECT_TRUE(dropbox.service().requestsTo("/2/users/get_current_account").empty());

    link();
    // The session still believes it is linked, so this time the request is sent and the refusal
    // comes from the server as a 401.
    dropbox.expireTokens();
    client->loadAccountInfo();
    EXPECT_EQ(next(), "account failed");
    EXPECT_EQ(log->error.code, 401);
    // One refusal gives two events: the client's delegate hears of the failed load first, then the
    // session's delegate learns which user has to sign in again.
    EXPECT_EQ(next(), "authorization failure dbid:AAtestuser");

    // Guards the index used in the loop. The log has been captured since the fixture was built, so
    // the lines of the sign-in are searched as well as those of the failed request.
    ASSERT_EQ(dropbox.issuedTokens().size(), 1u);
    for (const auto& line : logged.lines()) {
        EXPECT_EQ(line.find(dropbox.issuedTokens()[0]), std::string::npos) << line;
    }
}

}  // namespace
