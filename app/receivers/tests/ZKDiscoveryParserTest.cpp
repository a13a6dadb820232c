/*
 * Feeds literal message texts to the projector and remote-host parsers and checks what their
 * getters return afterwards. FinishedParser::run starts a parser, blocks on a future that the
 * delegate's finish callback fulfils, and hands back that same parser, so the getters are read
 * only once parsing is over. The discovery secret comes from configuration: the fixture writes an
 * empty one before each of its tests, and a test that needs the secret stores it before parsing.
 * The cancellation case goes through an operation queue instead, and the command texts need
 * neither parser nor fixture.
 */
#include "app/receivers/CommonCrypto.h"
#include "app/receivers/ZKLumoRemoteSocketDataParser.h"
#include "app/receivers/ZKLumoWiFiSocketDataParser.h"
#include "app/receivers/ZKRemoteCommandGenerator.h"
#include "platform/core/OperationQueue.h"
#include "platform/foundation/Log.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// The md5 at the end of kValidAnswer holds for this secret and that exact text only; changing
// either means computing the digest again.
const std::string kSecret = "0123456789abcdef";
const std::string kValidAnswer =
    "2:5:user:host:3:model=M1:vendor=lumora:discovery=1:service=0x0A05,1:md5=21F8A93134AC485B3664019022375722";

// Runs one parser to its end and hands back the parser its delegate was given.
class FinishedParser : public ZKSocketDataParserDelegate {
public:
    template <typename Parser>
    static std::shared_ptr<Parser> run(const plat::Data& bytes, const std::string& host = "127.0.0.1") {
        // This local pointer keeps the delegate, and the promise inside it, alive until the wait
        // below is over, however the parser itself holds its delegate.
        auto delegate = std::make_shared<FinishedParser>();
        auto parser = Parser::create(bytes, host, 2425, delegate);
        parser->start();
        // The parser may already have finished by now. A promise keeps its value until the future
        // asks for it, so starting first loses nothing.
        auto future = delegate->m_finished.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto finished = std::dynamic_pointer_cast<Parser>(future.get());
        // The cast yields null for a parser of another type, so this one comparison catches both a
        // wrong type and a different object of the right type.
        EXPECT_EQ(finished, parser);
        return finished;
    }

    // The result travels in the parser, not in the object argument, which has to be null. A
    // promise takes one value, so a second finish call for the same run would throw here.
    void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) override {
        EXPECT_TRUE(object.isNull());
        m_finished.set_value(parser);
    }
    void parseErrorOccurred(const plat::Error&, const std::shared_ptr<ZKSocketDataParser>&) override {
        ADD_FAILURE() << "parsers report no errors";
    }

private:
    std::promise<std::shared_ptr<ZKSocketDataParser>> m_finished;
};

std::shared_ptr<ZKLumoWiFiSocketDataParser> projectorAnswer(const std::string& text) {
    return FinishedParser::run<ZKLumoWiFiSocketDataParser>(support::bytesOf(text));
}

// The order of these fields is a contract: flagsOf and the expected values below fill them by
// position, and since all nine are bool, a swapped pair would still compile.
struct Flags {
    bool pix, liveCam, media, doc, split, dropbox, web, http, audio;
    // The defaulted operator compares field by field, so a field added later takes part in the
    // comparison without further work.
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const ZKLumoWiFiSocketDataParser& p) {
    return {p.isPixViewerEnabled(),    p.isLiveCamEnabled(),       p.isStreamingMediaEnabled(),
            p.isStreamingDocEnabled(), p.isSplitScreenEnabled(),   p.isDropboxEnabled(),
            p.isWebEnabled(),          p.isHTTPStreamingEnabled(), p.isStreamingMediaAudioEnabled()};
}

class DiscoveryParser : public ::testing::Test {
protected:
    // Without setSecret a test therefore runs with no secret configured, which is what
    // MissingSecretFailsEveryCheckedAnswer relies on.
    DiscoveryParser() { home.writeConfig(plat::Value(Json::objectValue)); }
    void setSecret(const std::string& secret) {
        plat::Value settings(Json::objectValue);
        settings["discoverySecret"] = secret;
        home.writeConfig(settings);
    }
    TestHome home;
};

}  // namespace

// Older receivers (no "discovery") get the seven classic features; other commands fill nothing;
// "discovery" without a valid md5 is fraud and leaves every other field empty.
TEST_F(DiscoveryParser, ProjectorAnswers) {
    setSecret(kSecret);
    const Flags none{};
    const Flags classic{true, true, true, true, true, true, true, false, false};
    struct Case {
        std::string text;
        int64_t command;
        bool fraud;
        Flags flags;
        // An empty optional means the parser exposes no model, which is not the same as a model
        // with empty text.
        std::optional<std::string> model;
    };
    // The second row carries a service mask but no discovery, so the mask is ignored and the
    // classic set applies. With command 1 even a model in the text stays unread, and a text that
    // ends before the fifth field counts as command 0. The last row computes a matching digest in
    // place, so it is not fraud, yet its unreadable service value "zz" yields no feature.
    const Case cases[] = {
        {"2:1:user:host:3", 3, false, classic, std::nullopt},
        {"2:1:user:host:3:model=M2:service=0x0A05", 3, false, classic, "M2"},
        {"2:1:user:host:1:model=M2", 1, false, none, std::nullopt},
        {"2:1:user:host", 0, false, none, std::nullopt},
        {"2:1:user:host:3:model=M2:discovery=1:service=0x0A05", 3, true, none, std::nullopt},
        {"2:5:user:host:3:model=M1:vendor=lumora:discovery=1:service=0x0A05,1:md5=00000000000000000000000000000000", 3,
         true, none, std::nullopt},
        {"2:1:user:host:3:discovery=7:service=zz,1:md5=" +
             CommonCrypto::md5Value("2:1:user:host:3:discovery=7:service=zz,1" + kSecret),
         3, false, none, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = projectorAnswer(c.text);
        EXPECT_EQ(p->IPMSG_COMMAND(), c.command);
        EXPECT_EQ(p->isFraud(), c.fraud);
        EXPECT_EQ(flagsOf(*p), c.flags);
        EXPECT_EQ(p->deviceModel(), c.model);
        // This holds for the last row too: its text says discovery=7 and its digest matches, but
        // the getter still answers 0.
        EXPECT_EQ(p->discovery(), 0);
    }
    // The leading fields are read by position: in "2:1:user:host:3" the first is the version, the
    // third the user, the fourth the host and the fifth the command.
    const auto classicAnswer = projectorAnswer("2:1:user:host:3");
    EXPECT_EQ(classicAnswer->protocolVersion(), "2");
    EXPECT_EQ(classicAnswer->userName(), "user");
    EXPECT_EQ(classicAnswer->hostName(), "host");
    // Same text but for the command: with 1 in place of 3, even the version in the first field is
    // withheld.
    EXPECT_EQ(projectorAnswer("2:1:user:host:1")->protocolVersion(), std::nullopt);
}

// The digest covers every field but the md5 pair, joined with ":", then the secret.
TEST_F(DiscoveryParser, AuthenticAnswerCarriesItsFeatureMask) {
    setSecret(kSecret);
    const auto p = projectorAnswer(kValidAnswer);
    EXPECT_FALSE(p->isFraud());
    // The mask replaces the classic set and does not add to it: 0x0A05 turns on pix, http and
    // audio, while six features, among them liveCam and media, which an older receiver would get,
    // stay off.
    EXPECT_EQ(flagsOf(*p), (Flags{true, false, false, false, false, false, false, true, true}));
    EXPECT_EQ(p->discovery(), 1);
    EXPECT_EQ(p->deviceModel(), "M1");
    EXPECT_EQ(p->vendor(), "lumora");
    EXPECT_EQ(p->md5(), "21F8A93134AC485B3664019022375722");
    EXPECT_EQ(p->hostName(), "host");
}

// Without the secret no answer that carries "discovery" passes, and the log says why once,
// without the secret; answers without "discovery" are still read.
TEST_F(DiscoveryParser, MissingSecretFailsEveryCheckedAnswer) {
    // The capture has to exist before the first parser runs, or the single line it waits for would
    // be missed.
    plat::LogCapture log;
    EXPECT_TRUE(projectorAnswer(kValidAnswer)->isFraud());
    EXPECT_TRUE(projectorAnswer(kValidAnswer)->isFraud());
    EXPECT_FALSE(projectorAnswer("2:1:user:host:3")->isFraud());
    // Two refused answers and one plain answer leave one line. This must be an ASSERT, because the
    // next check indexes the first line and would read past an empty list.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("discoverySecret"), std::string::npos);
}

TEST_F(DiscoveryParser, KeyValuePairsAndText) {
    // "a=b=c" keeps only the piece between the first two equals signs, "plain" has no equals sign
    // and is dropped, the later "k" replaces the earlier one, and "e=" stays as a key with an
    // empty value.
    EXPECT_EQ(ZKSocketDataParser::parseKeyValuePairs({"a=b=c", "plain", "k=1", "k=2", "e="}),
              (ZKSocketDataParser::StringDictionary{{"a", "b"}, {"k", "2"}, {"e", ""}}));

    // One trailing zero byte is removed, not all of them: 15 characters plus two zeros go in and
    // 16 characters come out. The zero left behind the last field does not keep the command from
    // being read as 1.
    auto bytes = support::bytesOf("2:1:user:host:1");
    bytes.push_back(0);
    bytes.push_back(0);
    auto p = projectorAnswer(support::textOf(bytes));
    // The zero is appended to a std::string because a plain literal would be cut at its first zero
    // byte.
    EXPECT_EQ(p->stringContent(), std::string("2:1:user:host:1") + '\0');
    EXPECT_EQ(p->IPMSG_COMMAND(), 1);
}

// Each text from a remote host lands in at most one class.
TEST_F(DiscoveryParser, RemoteHostTexts) {
    enum Kind { None, Discovery, Standard, Customer, Jsonrpc };
    struct Case {
        std::string text;
        Kind kind;
        std::optional<std::string> body;
    };
    // Only the first two colons separate fields, so "CUSTOMER:2:x:y:z" has the body "x:y:z" and
    // JSON keeps its own colons. The middle field has to be a number other than 0 and a body has
    // to follow: "0", "x" and a missing body each leave the text unclassified.
    const Case cases[] = {
        {"CUSTOMER:2:x:y:z", Customer, "x:y:z"},
        {"CUSTOMER:0:x", None, std::nullopt},
        {"CUSTOMER:1", None, std::nullopt},
        {"CUSTOMER:x:y", None, std::nullopt},
        {"STANDARD:1:a", Standard, "a"},
        {"JSONRPC:1:{\"id\":1,\"a\":\"b:c\"}", Jsonrpc, "{\"id\":1,\"a\":\"b:c\"}"},
        {"127.0.0.1:hello", Discovery, std::nullopt},
        {"LUMOREMOTE:vendor=v", Discovery, std::nullopt},
        {"10.0.0.1:hello", None, std::nullopt},
        {"\xff\xfe:1:x", None, std::nullopt},
        {"", None, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = FinishedParser::run<ZKLumoRemoteSocketDataParser>(support::bytesOf(c.text), "127.0.0.1");
        EXPECT_EQ(p->isDiscoveryMessage(), c.kind == Discovery);
        EXPECT_EQ(p->isStandardMessage(), c.kind == Standard);
        EXPECT_EQ(p->isCustomerMessage(), c.kind == Customer);
        EXPECT_EQ(p->isJsonrpcMessage(), c.kind == Jsonrpc);
        EXPECT_EQ(p->messageBody(), c.body);
    }
    // A text that is discovery merely by its address has no dictionary at all, not an empty one,
    // so a caller must test the optional before reading it.
    const auto own = FinishedParser::run<ZKLumoRemoteSocketDataParser>(support::bytesOf("127.0.0.1:hello"));
    EXPECT_EQ(own->parameters(), std::nullopt);
    EXPECT_EQ(own->hostName(), std::nullopt);

    const auto reply = FinishedParser::run<ZKLumoRemoteSocketDataParser>(
        support::bytesOf("LUMOREMOTE:vendor=v:model=m:hostname=h:srcvers=3:family=f:deviceid=d"));
    EXPECT_EQ(reply->vendor(), "v");
    EXPECT_EQ(reply->deviceModel(), "m");
    EXPECT_EQ(reply->hostName(), "h");
    EXPECT_EQ(reply->srcvers(), "3");
    EXPECT_EQ(reply->parameters()->at("family"), "f");
    // Keys with a getter of their own stay in the dictionary as well: six pairs were sent and six
    // are kept.
    EXPECT_EQ(reply->parameters()->size(), 6u);
}

// A parser cancelled before it starts tells no one.
TEST_F(DiscoveryParser, CancelledParserIsSilent) {
    class Silent : public ZKSocketDataParserDelegate {
    public:
        void didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>&) override {
            ADD_FAILURE() << "a cancelled parser finished";
        }
        void parseErrorOccurred(const plat::Error&, const std::shared_ptr<ZKSocketDataParser>&) override {}
    };
    plat::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // The order of these steps is the test: a suspended queue cannot start the parser between add
    // and cancelAll. Without the suspension the parser might finish first and call its delegate.
    // The queue has to resume before the wait so that the cancelled operation can drain.
    queue.suspend();
    auto parser = ZKLumoRemoteSocketDataParser::create(support::bytesOf("LUMOREMOTE:a=b"), "127.0.0.1", 1,
                                                       std::make_shared<Silent>());
    queue.add(parser);
    queue.cancelAll();
    queue.resume();
    queue.waitUntilAllOperationsAreFinished();
    // This text would count as discovery if it were parsed, so a false answer shows that the work
    // itself was skipped, not just the callback.
    EXPECT_FALSE(parser->isDiscoveryMessage());
}

// A command is a group number, a colon and a code. Key commands share group 1 with
// standardCommand, vendorCommand uses group 10, and the number given is written as it stands, so 0
// and -5 pass through unchanged.
TEST(RemoteCommandGenerator, Texts) {
    EXPECT_EQ(ZKRemoteCommandGenerator::commandGetEcho(), "0:2");
    EXPECT_EQ(ZKRemoteCommandGenerator::commandKeyUp(), "1:10");
    EXPECT_EQ(ZKRemoteCommandGenerator::commandKeyPageUp(), "1:39");
    EXPECT_EQ(ZKRemoteCommandGenerator::commandKeyRevPageDown(), "1:41");
    EXPECT_EQ(ZKRemoteCommandGenerator::commandKeyBackward(), "1:42");
    EXPECT_EQ(ZKRemoteCommandGenerator::standardCommand(0), "1:0");
    EXPECT_EQ(ZKRemoteCommandGenerator::standardCommand(-5), "1:-5");
    EXPECT_EQ(ZKRemoteCommandGenerator::vendorCommand(7), "10:7");
}
