#pragma once
// The scripted main screen with the maker's cloud on loopback (tests/support MockCloud): the cloud
// and schema-push hosts, the version check and the internet check's probe point at it or at a
// peer of the test's choice. Reads the usage tables of the app-info record back.

#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/shell/tests/GridEntryScriptedFixture.h"
#include "platform/http/HttpClient.h"
#include "tests/support/peers/MockCloud.h"

#include <cstdlib>
#include <memory>
#include <string>

class GridEntryCloudFixture : public GridEntryScriptedFixture {
protected:
    GridEntryCloudFixture() { writeSettings(probe.baseURL() + "/"); }

    // The settings with the internet check's probe page at `probeURL`, plus `extra`.
    void writeSettings(const std::string& probeURL, const plat::Value& extra = plat::Value(Json::objectValue)) {
        plat::Value settings = cloud.settings();
        settings["reachabilityProbeURL"] = probeURL;
        settings["reachabilityProbeURLCN"] = probeURL;
        settings["vendorString"] = "lumora";
        settings["versionCheckURL"] = cloud.url(kLookupPath);
        settings["schemaPushKey"] = "0123456789abcdef0123456789abcdef";  // a test value
        for (const auto& name : extra.getMemberNames()) {
            settings[name] = extra[name];
        }
        home.writeConfig(settings);
    }

    struct Usage {
        long count = 0;
        double seconds = 0;
        bool operator==(const Usage&) const = default;
    };
    // A key's use count and time in the app-info record.
    static Usage usage(const std::string& key) {
        auto controller = ZKSchemaPushController::sharedInstance()->appInfoController();
        const auto record = controller ? controller->infoDictionary() : std::nullopt;
        if (!record) {
            return {};
        }
        auto member = [&](const char* table) {
            const plat::Value& found = (*record)[table];
            return found.isObject() ? found.get(key, "0").asString() : std::string("0");
        };
        return {std::strtol(member("use_count").c_str(), nullptr, 10),
                std::strtod(member("use_time").c_str(), nullptr)};
    }

    // Requests to a path of the cloud, by method.
    size_t requestCount(const std::string& path, const std::string& method = "GET") const {
        size_t count = 0;
        for (const auto& request : cloud.requestsTo(path)) {
            count += request.method == method ? 1 : 0;
        }
        return count;
    }
    // One request of our own through the cloud: it is answered after whatever the app asked the
    // cloud before it (the cloud answers one request at a time), and its completion runs after the
    // completions of those answers.
    void drainCloud() {
        auto done = std::make_shared<bool>(false);
        plat::http::HttpClient::send(plat::http::HttpClientRequest::get(cloud.url("/drain")),
                                     [done](const plat::http::HttpResult&) { *done = true; });
        ASSERT_TRUE(settle([&] { return *done; }));
    }

    static constexpr const char* kLookupPath = "/lookup";
    support::MockCloud cloud;
};
