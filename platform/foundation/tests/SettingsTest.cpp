#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

TEST(Settings, TypedGettersFallBackToDefaults) {
    TestHome home;
    plat::Value config(Json::objectValue);
    config["wifiInterface"] = "lo";
    config["discoverySecret"] = "test-secret-1";
    config["screenWidth"] = 2425;
    config["screenScale"] = 0.5;
    config["idiom"] = true;
    config["cloudHost"] = 7;  // wrong kind: the default wins
    home.writeConfig(config);

    const auto& settings = plat::Settings::shared();
    EXPECT_EQ(settings.wifiInterface(), "lo");
    EXPECT_EQ(settings.discoverySecret(), "test-secret-1");
    EXPECT_EQ(settings.cloudHost(), "");
    EXPECT_EQ(settings.schemaPushKey(), "");
    using Key = plat::SettingKeys;
    EXPECT_EQ(settings.integer(Key::screenWidth, 1), 2425);
    EXPECT_EQ(settings.integer(Key::screenScale, 1), 1);
    EXPECT_EQ(settings.number(Key::screenScale), 0.5);
    EXPECT_EQ(settings.number(Key::screenWidth), 2425.0);
    EXPECT_TRUE(settings.boolean(Key::idiom));
    EXPECT_TRUE(settings.boolean(Key::locationMode, true));
    EXPECT_EQ(settings.string(Key::locationMode, "fallback"), "fallback");
    EXPECT_TRUE(settings.has(Key::cloudHost));
    EXPECT_FALSE(settings.has(Key::locationMode));
}

// A file that is not a JSON object is reported by its path alone: none of its text reaches the log.
TEST(Settings, BadFileIsIgnoredWithoutLeakingIt) {
    TestHome home;
    ASSERT_TRUE(
        plat::files::writeFileAtomically(home.configFile(), std::string("{\"dropboxAppSecret\": \"s3cr3t-test\"")));
    plat::LogCapture capture;
    const auto& settings = plat::Settings::shared();
    EXPECT_EQ(settings.dropboxAppSecret(), "");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(home.configFile().string()), std::string::npos);
    EXPECT_EQ(capture.lines()[0].find("s3cr3t"), std::string::npos);

    // No file at all is the normal case: nothing logged.
    capture.clear();
    std::filesystem::remove(home.configFile());
    plat::Settings::resetForTesting();
    EXPECT_EQ(plat::Settings::shared().dropboxAppKey(), "");
    EXPECT_TRUE(capture.lines().empty());
}

// A worker may still read the settings it was handed when a test writes a new config or its home
// goes: the old values stay readable, the next lookup reads the new file.
TEST(Settings, ValuesHeldAcrossAReplacementStayReadable) {
    TestHome home;
    plat::Value config(Json::objectValue);
    config["wifiInterface"] = "lo";
    home.writeConfig(config);
    const auto& before = plat::Settings::shared();
    config["wifiInterface"] = "eth9";
    home.writeConfig(config);
    EXPECT_EQ(before.wifiInterface(), "lo");
    EXPECT_EQ(plat::Settings::shared().wifiInterface(), "eth9");
}
