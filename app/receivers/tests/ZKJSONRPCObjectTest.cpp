/*
 * Checks how JSON-RPC text becomes a request, notification or response object, and how such
 * objects are written back as text or bytes. Parsing picks the kind from the members present and
 * reports failures through an optional error argument. Most comparisons parse both sides first, so
 * key order and spacing do not matter, and jq serves as an independent reader of the written text.
 * Further tests cover the difference between absent and null fields, the ready-made error
 * responses, and values that JSON cannot hold.
 */
#include "app/receivers/ZKJSONRPCNotification.h"
#include "app/receivers/ZKJSONRPCObject.h"
#include "app/receivers/ZKJSONRPCRequest.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "platform/foundation/Value.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

// Bad text marks the test as failed and yields a null value, so the comparison around the call can
// still finish.
plat::Value json(const std::string& text) {
    const auto value = plat::parseJson(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(plat::Value());
}

enum class Kind { None, Request, Notification, Response };

// The first cast that succeeds decides the kind. A null object and an object of none of the three
// classes both count as None.
Kind kindOf(const std::shared_ptr<ZKJSONRPCObject>& object) {
    if (!object) {
        return Kind::None;
    }
    if (std::dynamic_pointer_cast<ZKJSONRPCNotification>(object)) {
        return Kind::Notification;
    }
    if (std::dynamic_pointer_cast<ZKJSONRPCRequest>(object)) {
        return Kind::Request;
    }
    return std::dynamic_pointer_cast<ZKJSONRPCResponse>(object) ? Kind::Response : Kind::None;
}

// Each text read back by `jq -c .`, one output line per text, or nothing when jq refuses one.
std::optional<std::vector<std::string>> readByJq(const std::vector<std::string>& texts) {
    std::string input;
    for (const auto& text : texts) {
        // jq prints one line per value with -c, so output line i belongs to text i as long as it
        // accepts them all.
        input += text + "\n";
    }
    const auto jq = support::runProcess({"jq", "-c", "."}, input);
    if (jq.exitCode != 0) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::istringstream out(jq.out);
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string text(const std::optional<plat::Data>& data) {
    return data ? std::string(data->begin(), data->end()) : "<nothing>";
}

}  // namespace

// Each text is read as the right kind of message and written back to the same values; jq reads
// every written text to those values too.
TEST(JSONRPCObject, ReadsAndWritesBack) {
    struct Row {
        std::string input;
        Kind kind;
        std::string written;  // empty when nothing is read
        std::string errorDomain = "";
    };
    // The presence of a member decides the kind, not its value. A method with an id is a request
    // even when the id is null, a method without an id is a notification, and an object without a
    // method is a response, even "{}". A top-level array is refused as a batch, also when empty.
    // Writing always puts version "2.0", so "1.0" does not survive. A response holding both a
    // result and an error is written with the error only.
    const std::vector<Row> rows = {
        {"[]", Kind::None, "", "ZKJSONRPCObjectErrorDomain"},
        {R"([{"jsonrpc":"2.0","method":"m","id":1}])", Kind::None, "", "ZKJSONRPCObjectErrorDomain"},
        {"5", Kind::None, "", "NSCocoaErrorDomain"},
        {R"("text")", Kind::None, "", "NSCocoaErrorDomain"},
        {R"({"method":)", Kind::None, "", "NSCocoaErrorDomain"},
        {"{\"method\":\"\xC3\x28\",\"id\":1}", Kind::None, "", "NSCocoaErrorDomain"},  // not UTF-8
        {R"({"method":"m","id":null})", Kind::Request, R"({"jsonrpc":"2.0","method":"m","id":null})"},
        {R"({"method":"m"})", Kind::Notification, R"({"jsonrpc":"2.0","method":"m"})"},
        {R"({"method":"m","params":[1,"a"],"id":7})", Kind::Request,
         R"({"jsonrpc":"2.0","method":"m","params":[1,"a"],"id":7})"},
        {R"({"method":"m","params":{"a":null},"id":"7"})", Kind::Request,
         R"({"jsonrpc":"2.0","method":"m","params":{"a":null},"id":"7"})"},
        {R"({"method":"m","id":3})", Kind::Request, R"({"jsonrpc":"2.0","method":"m","id":3})"},
        {R"({"method":"m","params":[],"id":4})", Kind::Request, R"({"jsonrpc":"2.0","method":"m","params":[],"id":4})"},
        {R"({"jsonrpc":"1.0","method":"m","id":2})", Kind::Request, R"({"jsonrpc":"2.0","method":"m","id":2})"},
        {R"({"method":5,"id":1})", Kind::Request, R"({"jsonrpc":"2.0","method":5,"id":1})"},
        {R"({"method":null,"params":[2]})", Kind::Notification, R"({"jsonrpc":"2.0","method":null,"params":[2]})"},
        {"{}", Kind::Response, R"({"jsonrpc":"2.0","result":null,"id":null})"},
        {R"({"result":{"x":[1.5,true]},"id":4})", Kind::Response,
         R"({"jsonrpc":"2.0","result":{"x":[1.5,true]},"id":4})"},
        {R"({"result":5,"error":{"code":1},"id":1})", Kind::Response, R"({"jsonrpc":"2.0","error":{"code":1},"id":1})"},
        {R"({"error":null,"id":1})", Kind::Response, R"({"jsonrpc":"2.0","error":null,"id":1})"},
        {"{\"method\":\"\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80\\n\\u0001/\",\"id\":1}", Kind::Request,
         "{\"jsonrpc\":\"2.0\",\"method\":\"\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80\\n\\u0001/\",\"id\":1}"},
    };
    std::vector<std::string> written;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        // Starts with an old error, so a successful parse must clear it to match the empty domain
        // of its row.
        std::optional<plat::Error> error = plat::Error{"stale", 99, "", {}};
        const auto object = ZKJSONRPCObject::parse(row.input, &error);
        EXPECT_EQ(kindOf(object), row.kind);
        EXPECT_EQ(error ? error->domain : "", row.errorDomain);
        if (row.errorDomain == "ZKJSONRPCObjectErrorDomain") {
            EXPECT_EQ(error->code, 1);
            EXPECT_EQ(error->localizedDescription, "Batch calls not supported");
        }
        // Leaving out the error argument must not change what is read, including for the rows that
        // fail.
        EXPECT_EQ(kindOf(ZKJSONRPCObject::parse(row.input)), row.kind);  // no error asked for
        if (!object) {
            continue;
        }
        const auto message = object->JSONRPCMessage();
        ASSERT_TRUE(message);
        EXPECT_EQ(json(*message), json(row.written)) << *message;
        // Line breaks and tabs inside strings are written as escapes, so a raw one could only be
        // formatting. It would also upset the line-by-line reading of jq's output.
        EXPECT_EQ(message->find_first_of("\r\n\t"), std::string::npos) << "not compact: " << *message;
        written.push_back(*message);
    }

    const auto byJq = readByJq(written);
    ASSERT_TRUE(byJq) << "jq refused a written text";
    // Stops the test before the loop indexes both lists, should their lengths differ.
    ASSERT_EQ(byJq->size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(json((*byJq)[i]), json(written[i])) << written[i];
    }
}

// What the fields hold after reading: absent and null stay apart, a text id stays text, and a
// method that is not text has no name.
TEST(JSONRPCObject, ReadFieldsKeepAbsentNullAndText) {
    const auto nullId =
        std::dynamic_pointer_cast<ZKJSONRPCRequest>(ZKJSONRPCObject::parse(R"({"method":"m","id":null})"));
    ASSERT_TRUE(nullId);
    // The optional is filled and holds a null value. An absent id would leave the optional itself
    // empty.
    ASSERT_TRUE(nullId->aId());
    EXPECT_TRUE(nullId->aId()->isNull());
    EXPECT_FALSE(nullId->parameters());
    EXPECT_EQ(nullId->request(), "m");
    // Answering it writes "id": null.
    EXPECT_EQ(json(text(ZKJSONRPCResponse::create(std::nullopt, std::nullopt, nullId->aId())->JSONRPCData())),
              json(R"({"jsonrpc":"2.0","result":null,"id":null})"));

    const auto textId = ZKJSONRPCObject::parse(R"({"method":"m","params":null,"id":"5"})");
    ASSERT_TRUE(textId && textId->aId());
    EXPECT_TRUE(textId->aId()->isString());
    const auto nullParams = std::dynamic_pointer_cast<ZKJSONRPCRequest>(textId)->parameters();
    // Parameters follow the same rule: an explicit null is present, whereas the request above
    // without the member has none.
    ASSERT_TRUE(nullParams);
    EXPECT_TRUE(nullParams->isNull());

    EXPECT_EQ(
        std::dynamic_pointer_cast<ZKJSONRPCRequest>(ZKJSONRPCObject::parse(R"({"method":[1],"id":1})"))->request(),
        std::nullopt);

    const auto empty = std::dynamic_pointer_cast<ZKJSONRPCResponse>(ZKJSONRPCObject::parse("{}"));
    ASSERT_TRUE(empty);
    // All three fields are absent after reading, although writing the same object produces a null
    // result and a null id.
    EXPECT_FALSE(empty->result());
    EXPECT_FALSE(empty->error());
    EXPECT_FALSE(empty->aId());

    const auto notification = ZKJSONRPCNotification::create("n", std::nullopt);
    // The id is ignored. If it were kept and written, the text would read back as a request.
    notification->setAId(plat::Value(3));
    EXPECT_FALSE(notification->aId());
    EXPECT_EQ(json(text(notification->JSONRPCData())), json(R"({"jsonrpc":"2.0","method":"n"})"));
}

// Missing text gives nothing and no error; text nested too deep for the reader is a reader
// error, never an exception.
TEST(JSONRPCObject, MissingOrTooDeepText) {
    // Missing text is not an error, so the call must also clear what an earlier one left in the
    // variable.
    std::optional<plat::Error> error = plat::Error{"stale", 99, "", {}};
    EXPECT_EQ(ZKJSONRPCObject::parse(std::nullopt, &error), nullptr);
    EXPECT_FALSE(error);
    EXPECT_EQ(ZKJSONRPCObject::parse(std::nullopt), nullptr);

    // The 5000 opening and 5000 closing brackets match, so the text is well formed and only its
    // depth can make the reader refuse it.
    const std::string deep = R"({"method":"m","params":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(ZKJSONRPCObject::parse(deep, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "NSCocoaErrorDomain");
    EXPECT_EQ(ZKJSONRPCObject::parse(deep), nullptr);
}

// The standard error responses carry exactly their code and message, and no result.
TEST(JSONRPCObject, StandardErrorResponses) {
    using Make = std::shared_ptr<ZKJSONRPCResponse> (*)(std::optional<plat::Value>);
    const std::vector<std::tuple<Make, int, std::string>> rows = {
        {ZKJSONRPCResponse::errorParseError, -32700, "Parse Error"},
        {ZKJSONRPCResponse::errorInvalidRequest, -32600, "Invalid request"},
        {ZKJSONRPCResponse::errorMethodNotFound, -32601, "Method not found"},
        {ZKJSONRPCResponse::errorInvalidParams, -32602, "Invalid params"},
        {ZKJSONRPCResponse::errorInternalError, -32603, "Internal error"},
    };
    for (const auto& [make, code, message] : rows) {
        // The expected value is built from the row, with the error object created by the first
        // assignment into it. Comparing whole values also rules out an extra result member.
        plat::Value expected = json(R"({"jsonrpc":"2.0","id":5})");
        expected["error"]["code"] = code;
        expected["error"]["message"] = message;
        EXPECT_EQ(json(text(make(5)->JSONRPCData())), expected) << message;
    }
    // Spelled out in full once, so that a mistake in how the loop builds its expected values
    // cannot go unnoticed.
    EXPECT_EQ(json(text(ZKJSONRPCResponse::errorMethodNotFound(5)->JSONRPCData())),
              json(R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"},"id":5})"));
    EXPECT_EQ(json(text(ZKJSONRPCResponse::create(std::nullopt, std::nullopt, 9)->JSONRPCData())),
              json(R"({"jsonrpc":"2.0","result":null,"id":9})"));
}

// A value JSON cannot represent gives no data and no text instead of a stand-in value.
TEST(JSONRPCObject, UnwritableValuesGiveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    plat::Value nested(Json::objectValue);
    // Puts the infinity inside an array inside an object, so a check of the outermost value alone
    // would miss it.
    nested["deep"].append(plat::Value(-inf));
    plat::Value badKey(Json::objectValue);
    // The byte is not valid UTF-8, and here it is in a member name, so names have to be checked as
    // well as values.
    badKey["\xFF"] = 1;
    for (const auto& params : {plat::Value(nan), plat::Value(inf), nested, plat::Value("\xC3"), badKey}) {
        SCOPED_TRACE(params.toStyledString());
        const auto request = ZKJSONRPCRequest::create("m", params, 1);
        EXPECT_FALSE(request->JSONRPCData());
        EXPECT_FALSE(request->JSONRPCMessage());
        // The description still works for such a request and shows "(null)" where the message
        // would be.
        EXPECT_NE(request->description().find("> (null)"), std::string::npos);

        std::optional<plat::Error> error;
        // A bare number or string is refused as a top-level value anyway, as the check with 5
        // below shows. Wrapping the value in an array makes the bad content the only reason for
        // the failure.
        plat::Value array(Json::arrayValue);
        array.append(params);
        EXPECT_FALSE(ZKJSONRPCObject::jsonRPCDataWithJSONRPCObject(array, &error));
        EXPECT_TRUE(error);
    }

    std::optional<plat::Error> error;
    EXPECT_FALSE(ZKJSONRPCObject::jsonRPCDataWithJSONRPCObject(plat::Value(5), &error));
    EXPECT_TRUE(error);
    // The error is still set from the refused 5, so the check after this one proves that a
    // successful write clears it.
    EXPECT_EQ(text(ZKJSONRPCObject::jsonRPCDataWithJSONRPCObject(json("[1.5,\"x\"]"), &error)), "[1.5,\"x\"]");
    EXPECT_FALSE(error);
}

// The description names the class and the address, then the message.
TEST(JSONRPCObject, Description) {
    const auto request = ZKJSONRPCRequest::create("m", std::nullopt, 1);
    const std::string description = request->description();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix. The address differs from run to run, so only its "0x" is compared.
    EXPECT_EQ(description.rfind("<ZKJSONRPCRequest:0x", 0), 0u) << description;
    // Skips the closing bracket and the space, two characters, so that what remains must be
    // exactly the message.
    EXPECT_EQ(description.substr(description.find("> ") + 2), *request->JSONRPCMessage());
    EXPECT_EQ(ZKJSONRPCNotification::create("m", std::nullopt)->description().rfind("<ZKJSONRPCNotification:", 0), 0u);
    EXPECT_EQ(ZKJSONRPCResponse::errorInternalError(1)->description().rfind("<ZKJSONRPCResponse:", 0), 0u);
}
