#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

std::string fileText(const std::filesystem::path& path) {
    auto bytes = plat::files::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

plat::Value dictionary(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
    plat::Value d(Json::objectValue);
    for (const auto& [k, v] : entries) {
        d[k] = v;
    }
    return d;
}

}  // namespace

// The registration domain answers reads but is never written; a stored value wins over it and
// comes back in a new instance; removing the stored value uncovers the registered one again.
TEST(UserDefaults, RegisteredDefaultsAreVisibleButNotStored) {
    TestHome home;
    auto file = plat::UserDefaults::standardFile();
    EXPECT_EQ(file.parent_path(), home.path() / "Library" / "Preferences");
    {
        auto& defaults = plat::UserDefaults::standard();
        defaults.registerDefaults(dictionary({{"kZKStrokeWidth", 15.0}, {"kZKIsURLDebugMode", false}}));
        EXPECT_EQ(defaults.floatForKey("kZKStrokeWidth"), 15.0f);
        EXPECT_EQ(defaults.objectForKey("kZKIsURLDebugMode"), plat::Value(false));
        EXPECT_FALSE(std::filesystem::exists(file));

        defaults.setFloat(4.5f, "kZKStrokeWidth");
        defaults.setString("0AFF", "regid");
        EXPECT_EQ(defaults.floatForKey("kZKStrokeWidth"), 4.5f);
        EXPECT_EQ(fileText(file), R"({"kZKStrokeWidth":4.5,"regid":"0AFF"})");
    }
    plat::UserDefaults::resetForTesting();  // as a new process sees it: nothing registered yet
    auto& again = plat::UserDefaults::standard();
    EXPECT_EQ(again.floatForKey("kZKStrokeWidth"), 4.5f);
    EXPECT_EQ(again.stringForKey("regid"), "0AFF");
    EXPECT_FALSE(again.objectForKey("kZKIsURLDebugMode"));

    again.registerDefaults(dictionary({{"kZKStrokeWidth", 15.0}}));
    again.removeObjectForKey("kZKStrokeWidth");
    EXPECT_EQ(again.floatForKey("kZKStrokeWidth"), 15.0f);
    EXPECT_EQ(fileText(file), R"({"regid":"0AFF"})");
}

// An observer hears each change of the key's effective value once, with the new value, on the
// thread that set it; setting an equal value or another key is no change.
TEST(UserDefaults, ObserverCalledOncePerChangeWithNewValue) {
    TestHome home;
    auto& defaults = plat::UserDefaults::standard();
    std::vector<std::optional<plat::Value>> seen;
    auto token = defaults.addObserver("kLumoraPreferencePreferredDevice", [&](const std::optional<plat::Value>& v) {
        seen.push_back(v);
        // Observers may use the defaults themselves.
        plat::UserDefaults::standard().setBool(v && v->asBool(), "echo");
    });

    defaults.setBool(true, "kLumoraPreferencePreferredDevice");
    defaults.setBool(true, "kLumoraPreferencePreferredDevice");
    defaults.setBool(true, "other");
    defaults.setBool(false, "kLumoraPreferencePreferredDevice");
    defaults.removeObjectForKey("kLumoraPreferencePreferredDevice");
    defaults.registerDefaults(dictionary({{"kLumoraPreferencePreferredDevice", true}}));
    defaults.removeObserver(token);
    defaults.setBool(false, "kLumoraPreferencePreferredDevice");

    EXPECT_EQ(seen, (std::vector<std::optional<plat::Value>>{plat::Value(true), plat::Value(false), std::nullopt,
                                                             plat::Value(true)}));
    EXPECT_TRUE(defaults.boolForKey("echo"));
}

// A write whose rename fails leaves the previous file whole; synchronize writes it once renaming
// works again.
TEST(UserDefaults, FailedWriteKeepsOldFile) {
    TestHome home;
    auto file = plat::UserDefaults::standardFile();
    auto& defaults = plat::UserDefaults::standard();
    defaults.setInteger(1, "count");
    const std::string before = fileText(file);

    plat::files::setRenameForTesting([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    defaults.setInteger(2, "count");
    EXPECT_FALSE(defaults.synchronize());
    plat::files::setRenameForTesting(nullptr);

    EXPECT_EQ(fileText(file), before);
    EXPECT_EQ(defaults.integerForKey("count"), 2);
    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        leftovers += entry.path() != file;
    }
    EXPECT_EQ(leftovers, 0u);

    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileText(file), R"({"count":2})");
}

TEST(UserDefaults, TypedReadsOfEveryKind) {
    TestHome home;
    auto& defaults = plat::UserDefaults::standard();
    defaults.setObject(dictionary({{"width", "1536.000000"}}), "resolution");
    defaults.setData({0x0A, 0xFF, 0x00}, "archive");
    defaults.setString("YES", "flagText");
    defaults.setString("12abc", "numberText");
    defaults.setInteger(-3, "int");
    defaults.setDouble(2.5, "double");

    EXPECT_EQ(defaults.dataForKey("archive"), plat::Data({0x0A, 0xFF, 0x00}));
    EXPECT_EQ((*defaults.objectForKey("resolution"))["width"].asString(), "1536.000000");
    EXPECT_TRUE(defaults.boolForKey("flagText"));
    EXPECT_EQ(defaults.integerForKey("numberText"), 12);
    EXPECT_EQ(defaults.integerForKey("double"), 2);
    EXPECT_EQ(defaults.stringForKey("int"), "-3");
    EXPECT_EQ(defaults.stringForKey("resolution"), std::nullopt);
    EXPECT_EQ(defaults.dataForKey("flagText"), std::nullopt);
    // Absent keys read as NO, 0 and nothing.
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_EQ(defaults.stringForKey("absent"), std::nullopt);

    defaults.setObject(plat::Value(), "int");  // null removes
    EXPECT_FALSE(defaults.objectForKey("int"));
}

// A damaged preferences file is not trusted and not overwritten until something is stored.
TEST(UserDefaults, DamagedFileStartsEmpty) {
    TestHome home;
    auto file = plat::UserDefaults::standardFile();
    ASSERT_TRUE(plat::files::writeFileAtomically(file, std::string("{\"a\":")));
    auto& defaults = plat::UserDefaults::standard();
    EXPECT_FALSE(defaults.objectForKey("a"));
    defaults.setBool(true, "b");
    EXPECT_EQ(fileText(file), R"({"b":true})");
}
