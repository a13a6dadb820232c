/*
 * Checks that the dispatcher keeps requests and notifications in separate handler tables and runs
 * the handler whose name matches a message's method. The tests register blocks that append to a
 * local list or raise a counter, feed in messages parsed from JSON text, and then compare what ran
 * and which names remain. The blocks run before the process call returns, so the results are
 * checked directly without waiting. Processing a request also reports whether a handler was found,
 * while for a notification only the recorded effects tell.
 */
#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKJSONRPCObject.h"
#include "platform/core/ProgrammingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// The text needs an "id" member, or it parses as another kind and the cast gives null. The
// dispatcher answers false to a null request, so a mistyped text could pass for one without a
// handler.
std::shared_ptr<ZKJSONRPCRequest> request(const std::string& text) {
    return std::dynamic_pointer_cast<ZKJSONRPCRequest>(ZKJSONRPCObject::parse(text));
}

// The text must have no "id" member. A null notification is accepted and runs nothing, so a wrong
// text shows only as a missing entry in the list.
std::shared_ptr<ZKJSONRPCNotification> notification(const std::string& text) {
    return std::dynamic_pointer_cast<ZKJSONRPCNotification>(ZKJSONRPCObject::parse(text));
}

}  // namespace

// One name may have a request handler and a notification handler; a second handler in the same
// table is refused with the exact reason, and the first one stays.
TEST(JSONRPCDispatcher, RefusesDuplicatesPerTable) {
    auto dispatcher = ZKJSONRPCDispatcher::create();
    std::vector<std::string> ran;
    dispatcher->registerBlockForNotification([&](auto&, auto&) { ran.push_back("first notification"); },
                                             "common.disconnect");
    dispatcher->registerBlockForRequest([&](auto&, auto&) { ran.push_back("request"); }, "common.disconnect");

    // The second registrations are wrapped in functions so that they run inside the try block
    // below, each paired with the text it must be refused with.
    const std::vector<std::pair<std::function<void()>, std::string>> duplicates = {
        {[&] {
             dispatcher->registerBlockForNotification([&](auto&, auto&) { ran.push_back("second"); },
                                                      "common.disconnect");
         },
         "Cannot register a duplicate JSON-RPC 2.0 handler for notification: common.disconnect"},
        {[&] {
             dispatcher->registerBlockForRequest([&](auto&, auto&) { ran.push_back("second"); }, "common.disconnect");
         },
         "Cannot register a duplicate JSON-RPC 2.0 handler for request: common.disconnect"},
    };
    for (const auto& [registerAgain, reason] : duplicates) {
        try {
            registerAgain();
            // Reached only when the registration was accepted. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no exception for: " << reason;
        } catch (const plat::ProgrammingError& e) {
            EXPECT_EQ(e.text(), reason);
        }
    }

    dispatcher->processNotification(notification(R"({"method":"common.disconnect"})"));
    EXPECT_TRUE(dispatcher->processRequest(request(R"({"method":"common.disconnect","id":1})")));
    // "second" is missing from the list, which proves that neither refused block replaced the one
    // already stored.
    EXPECT_THAT(ran, ElementsAre("first notification", "request"));
    EXPECT_THAT(dispatcher->handledRequests(), ElementsAre("common.disconnect"));
    EXPECT_THAT(dispatcher->handledNotifications(), ElementsAre("common.disconnect"));
}

// A request reaches only a request handler, with its context; names without a handler, and
// names that are not text, run nothing.
TEST(JSONRPCDispatcher, ProcessesOnlyMatchingHandlers) {
    auto dispatcher = ZKJSONRPCDispatcher::create();
    std::vector<std::string> ran;
    dispatcher->registerBlockForNotification([&](auto&, auto&) { ran.push_back("notification"); }, "only.notify");
    dispatcher->registerBlockForRequest(
        [&](const std::shared_ptr<ZKJSONRPCRequest>& r, const std::any& context) {
            // The cast throws unless the context holds exactly an int. The 42 passed below arrives
            // here and gives "common.get_service 42".
            ran.push_back(*r->request() + " " + std::to_string(std::any_cast<int>(context)));
        },
        "common.get_service");
    dispatcher->registerBlockForRequest({}, "empty");  // stores nothing

    EXPECT_TRUE(dispatcher->processRequest(request(R"({"method":"common.get_service","id":1})"), 42));
    // The name exists only in the notification table, and a request does not fall back to it.
    EXPECT_FALSE(dispatcher->processRequest(request(R"({"method":"only.notify","id":2})")));
    EXPECT_FALSE(dispatcher->processRequest(request(R"({"method":"empty","id":3})")));
    // The array contains a registered name, but a method that is not text has no name to look up.
    EXPECT_FALSE(dispatcher->processRequest(request(R"({"method":["common.get_service"],"id":4})")));
    EXPECT_FALSE(dispatcher->processRequest(nullptr));
    // The reverse case: this name has only a request handler. Nothing is returned here, so the
    // single entry in the final list is the proof.
    dispatcher->processNotification(notification(R"({"method":"common.get_service"})"));
    dispatcher->processNotification(notification(R"({"method":null})"));
    dispatcher->processNotification(nullptr);
    EXPECT_THAT(ran, ElementsAre("common.get_service 42"));
}

// Clearing frees names for registering again; a handler may change the tables while it runs.
TEST(JSONRPCDispatcher, ClearsAndLetsHandlersReRegister) {
    auto dispatcher = ZKJSONRPCDispatcher::create();
    int runs = 0;
    dispatcher->registerBlockForRequest(
        [&](auto&, auto&) {
            ++runs;
            // The block removes its own entry and then goes on using its captures, so the
            // dispatcher must keep a running block alive after its entry is gone.
            dispatcher->clearBlockForRequest("common.assign_role");
            dispatcher->registerBlockForNotification([&](auto&, auto&) { ++runs; }, "lumoraplayer.onend");
        },
        "common.assign_role");
    dispatcher->registerBlockForRequest([](auto&, auto&) {}, "common.ask_request_stream");

    EXPECT_TRUE(dispatcher->processRequest(request(R"({"method":"common.assign_role","id":1})")));
    // The same message now finds no handler, because the first run cleared the name.
    EXPECT_FALSE(dispatcher->processRequest(request(R"({"method":"common.assign_role","id":1})")));
    dispatcher->processNotification(notification(R"({"method":"lumoraplayer.onend"})"));
    // One run comes from the request and one from the notification block that the request
    // registered.
    EXPECT_EQ(runs, 2);
    EXPECT_THAT(dispatcher->handledRequests(), UnorderedElementsAre("common.ask_request_stream"));
    dispatcher->clearBlockForNotification("lumoraplayer.onend");
    EXPECT_THAT(dispatcher->handledNotifications(), IsEmpty());

    dispatcher->registerBlockForNotification([](auto&, auto&) {}, "common.disconnect");
    dispatcher->clearAllRegisteredBlock();
    EXPECT_THAT(dispatcher->handledRequests(), IsEmpty());
    EXPECT_THAT(dispatcher->handledNotifications(), IsEmpty());
    // Registering a name that is still held throws, so the absence of an exception shows that both
    // tables were really emptied.
    EXPECT_NO_THROW(dispatcher->registerBlockForRequest([](auto&, auto&) {}, "common.ask_request_stream"));
    EXPECT_NO_THROW(dispatcher->registerBlockForNotification([](auto&, auto&) {}, "common.disconnect"));
}
