/*
 * Checks what the shared DeviceInfo reports from locale variables, the config and pinned values,
 * and how Date does arithmetic and formats moments in time zones. The two meet in localString,
 * which follows the zone name pinned on DeviceInfo. DeviceInfo is one object for the whole
 * process, so the locale test resets it whenever it changes the variables. The date cases use
 * fixed Unix times, so their expected texts do not depend on when they run.
 */
#include "platform/foundation/Date.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TestHome.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Sets the four locale variables for one scope and puts the old values back.
class LocaleVariables {
public:
    // A null argument unsets its variable, while "" sets it to an empty string.
    LocaleVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
        const char* values[] = {language, lcAll, lcMessages, lang};
        for (int i = 0; i < 4; ++i) {
            const char* old = std::getenv(kNames[i]);
            // The old value is copied because a later setenv or unsetenv may invalidate the
            // pointer getenv returned.
            m_old[i] = old ? std::optional<std::string>(old) : std::nullopt;
            set(kNames[i], values[i]);
        }
        // The reset comes after all four variables are in place, so that DeviceInfo does not go on
        // with answers from the old ones.
        plat::DeviceInfo::resetForTesting();
    }
    // A variable that was unset before is unset again, not left empty.
    ~LocaleVariables() {
        for (int i = 0; i < 4; ++i) {
            set(kNames[i], m_old[i] ? m_old[i]->c_str() : nullptr);
        }
        plat::DeviceInfo::resetForTesting();
    }

private:
    static void set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> m_old[4];
};

}  // namespace

TEST(DeviceInfo, LanguageAndCountryFromLocaleVariables) {
    TestHome home;
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::string expectedLanguage;
        std::optional<std::string> expectedCountry;
    };
    // LANGUAGE comes first, and of its list the first entry counts. When it names no country, the
    // country comes from the locale: "de" with en_GB gives de and GB. LC_ALL beats LC_MESSAGES and
    // LANG. "C", malformed names and no variables at all give "en" without a country.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh", "TW"},
        {nullptr, nullptr, nullptr, nullptr, "en", std::nullopt},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en", std::nullopt},
        {nullptr, nullptr, nullptr, "de", "de", std::nullopt},
        {"fr_CA:en_US", "", nullptr, "zh_TW.UTF-8", "fr", "CA"},
        {"de", nullptr, nullptr, "en_GB.UTF-8", "de", "GB"},
        {nullptr, "ja_JP.eucJP@mod", "ko_KR", "zh_TW", "ja", "JP"},
        {nullptr, nullptr, "es-419", nullptr, "es", "419"},
        {nullptr, nullptr, nullptr, "../../x_YY", "en", std::nullopt},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each pass, so no case sees the variables of the one before.
        LocaleVariables scope(c.language, c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(plat::DeviceInfo::shared().language(), c.expectedLanguage) << (c.lang ? c.lang : "-");
        EXPECT_EQ(plat::DeviceInfo::shared().country(), c.expectedCountry) << (c.lang ? c.lang : "-");
    }
}

// The vendor UUID is made once per app home and read back afterwards.
TEST(DeviceInfo, VendorUUIDIsKeptInTheAppFolders) {
    std::string first;
    {
        TestHome home;
        first = plat::DeviceInfo::shared().vendorUUID();
        EXPECT_EQ(first.size(), 36u);
        // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group (8 + 1 + 4 +
        // 1), which holds the version; 4 means random.
        EXPECT_EQ(first[14], '4');
        EXPECT_TRUE(std::filesystem::exists(plat::paths::applicationSupport() / "vendor-uuid"));
        // Without the reset, the second read could be answered from memory and would not show that
        // the stored UUID is read back.
        plat::DeviceInfo::resetForTesting();
        EXPECT_EQ(plat::DeviceInfo::shared().vendorUUID(), first);
    }
    // Made only after the first home's block has ended; a different home must yield a different
    // UUID.
    TestHome other;
    EXPECT_NE(plat::DeviceInfo::shared().vendorUUID(), first);
}

TEST(DeviceInfo, FactsComeFromSettingsAndPins) {
    TestHome home;
    auto& info = plat::DeviceInfo::shared();
    EXPECT_FALSE(info.deviceName().empty());
    EXPECT_FALSE(info.machine().empty());

    plat::Value config(Json::objectValue);
    config["idiom"] = "phone";
    config["screenWidth"] = 375;
    config["screenHeight"] = 667;
    config["screenScale"] = 2;
    // info was obtained before this write, so the same object has to show the new settings.
    home.writeConfig(config);
    EXPECT_EQ(info.idiom(), plat::UserInterfaceIdiom::phone);
    EXPECT_EQ(info.screenSize().width, 375);
    EXPECT_EQ(info.screenScale(), 2);

    // Pins win over the config just written: the idiom goes from phone to pad and the height from
    // 667 to 1024.
    info.pinIdiom(plat::UserInterfaceIdiom::pad);
    info.pinScreen({768, 1024}, 2);
    info.pinMachine("iPad4,1");
    // Pinning nothing is itself a pin: it makes the country absent.
    info.pinCountry(std::nullopt);
    EXPECT_EQ(info.idiom(), plat::UserInterfaceIdiom::pad);
    EXPECT_EQ(info.screenSize().height, 1024);
    EXPECT_EQ(info.machine(), "iPad4,1");
    EXPECT_EQ(info.country(), std::nullopt);
}

TEST(Date, ReferenceDateAndNow) {
    auto reference = plat::Date::fromTimeIntervalSinceReferenceDate(0);
    // From 1970 to 2001 there are 31 years with 8 leap days, so 11323 days of 86400 seconds:
    // 978307200.
    EXPECT_EQ(reference.timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(reference.formatted(plat::TimeZone::utc()), "2001-01-01 00:00:00");
    auto later = reference.addingTimeInterval(90.5);
    EXPECT_EQ(later.timeIntervalSinceDate(reference), 90.5);
    EXPECT_LT(reference, later);

    double wall = plat::Clock::wallNow();
    // The two clock readings are taken at slightly different moments, hence a tolerance of one
    // second.
    EXPECT_LE(std::fabs(plat::Date::now().timeIntervalSince1970() - wall), 1.0);
    EXPECT_LE(std::fabs(plat::Date::fromTimeIntervalSince1970(wall).timeIntervalSinceNow()), 1.0);
}

// "yyyy-MM-dd HH:mm:ss" in a named zone, daylight saving included, and in the local zone.
TEST(Date, FormatsInTimeZones) {
    TestHome home;
    struct Case {
        double unixSeconds;
        const char* zone;
        const char* text;
    };
    // The two Berlin rows are both 15:30 UTC, one hour ahead in January and two in July. Fractions
    // are cut, not rounded: .999 still shows second 00. The last rows cover a time before 1970 and
    // the leap day of 2000.
    const Case cases[] = {
        {1767627000, "UTC", "2026-01-05 15:30:00"},
        {1767627000, "Asia/Taipei", "2026-01-05 23:30:00"},
        {1767627000, "Europe/Berlin", "2026-01-05 16:30:00"},
        {1783265400, "Europe/Berlin", "2026-07-05 17:30:00"},
        {1783265400, "America/New_York", "2026-07-05 11:30:00"},
        {1767627000.999, "UTC", "2026-01-05 15:30:00"},
        {-1, "UTC", "1969-12-31 23:59:59"},
        {951782400, "UTC", "2000-02-29 00:00:00"},
    };
    for (const auto& c : cases) {
        auto zone = plat::TimeZone::named(c.zone);
        ASSERT_TRUE(zone) << c.zone;
        EXPECT_EQ(plat::Date::fromTimeIntervalSince1970(c.unixSeconds).formatted(*zone), c.text) << c.zone;
    }
    // Names that are paths are refused along with unknown and empty ones, even where such a file
    // may exist.
    for (const char* bad : {"No/Such_Zone", "../../etc/passwd", "/etc/localtime", ""}) {
        EXPECT_FALSE(plat::TimeZone::named(bad)) << bad;
    }

    plat::DeviceInfo::shared().pinTimeZoneName("Asia/Taipei");
    EXPECT_EQ(plat::Date::fromTimeIntervalSince1970(1767627000).localString(), "2026-01-05 23:30:00");
    // An unknown pinned name does not fail: the text falls back to UTC, 15:30 where Taipei showed
    // 23:30.
    plat::DeviceInfo::shared().pinTimeZoneName("Not/A_Zone");
    EXPECT_EQ(plat::Date::fromTimeIntervalSince1970(1767627000).localString(), "2026-01-05 15:30:00");
}
