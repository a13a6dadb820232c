/*
 * Checks, from the bottom up, how a receiver is judged to be of the family. ZKLike compares texts
 * with patterns, the predicates from ZKGenericDeviceScanner combine family, vendor, address and
 * service bits of a remote-host record, and LumoraCheck applies them to a device with the vendor
 * text taken from configuration. The helpers build records with chosen fields left out and wrap
 * them as merged devices, since LumoraCheck turns down a bare remote host. Configuration is read
 * again on later calls, so a test can change it between two checks.
 */
#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKLike.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKPredicate.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A missing family or service leaves its key out of the parameters instead of storing an empty
// text, because the predicates are tested on absent values. The vendor goes through its own setter
// and is not put in the parameters.
std::shared_ptr<ZKRemoteHost> host(std::optional<std::string> family, std::optional<std::string> vendor,
                                   const std::string& address, std::optional<std::string> service = std::nullopt) {
    auto record = ZKRemoteHost::create();
    ZKPrototypeDevice::StringDictionary parameters;
    if (family) {
        parameters["family"] = *family;
    }
    if (service) {
        parameters[ZKPrototypeDevice::kServiceKey] = *service;
    }
    record->setParameters(parameters);
    record->setVendor(std::move(vendor));
    record->setIpAddress(address);
    return record;
}

// Only the remote-host half is filled in; the projector half stays unset, which is enough for
// LumoraCheck to judge the device.
std::shared_ptr<ZKGenericDevice> merged(std::shared_ptr<ZKRemoteHost> remoteHost) {
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(std::move(remoteHost));
    return device;
}

void configureVendor(const TestHome& home, const std::string& vendor) {
    plat::Value settings(Json::objectValue);
    settings["vendorString"] = vendor;
    home.writeConfig(settings);
}

}  // namespace

// Whole-text patterns with * and ?, case and diacritic folding.
TEST(Like, PatternTable) {
    // "exact" folds nothing, "c" folds case and "cd" folds case and accents. Options not named in
    // the braces keep their defaults, and the second row shows that case counts by default.
    const ZKLike::Options exact{}, c{.caseInsensitive = true},
        cd{.caseInsensitive = true, .diacriticInsensitive = true};
    // A "?" stands for exactly one character: "l?mora" covers the six letters of "lumora", "l?ora"
    // only five. A "*" may stand for nothing, so it matches the empty text, while an empty pattern
    // matches nothing but the empty text. The two stray bytes at the end differ, so bytes that are
    // not valid text must not be folded into one common replacement character.
    const struct {
        std::string text, pattern;
        ZKLike::Options options;
        bool matches;
    } cases[] = {
        {"lumora", "lumora", exact, true},
        {"lumora", "LUMORA", exact, false},
        {"lumora", "LUMORA", c, true},
        {"lumora", "lum", c, false},  // the whole text must match
        {"lumora", "umora", c, false},
        {"lumora", "lu*", c, true},
        {"lumora", "*MOR*", c, true},
        {"lumora", "l?mora", c, true},
        {"lumora", "l?ora", c, false},
        {"abcbd", "a*b*d", exact, true},  // the first b is not the one that matches
        {"abcbc", "a*b*d", exact, false},
        {"", "*", exact, true},
        {"", "", exact, true},
        {"a", "", exact, false},
        {"*", "?", exact, true},
        {"192.168.203.1", "192.168.203.1", c, true},
        {"192.168.203.10", "192.168.203.1", c, false},
        {"Écran", "ecran", c, false},
        {"Écran", "ecran", cd, true},
        {"E\u0301CRAN", "écran", cd, true},  // a combining accent
        {"ŁÓDŹ", "łódź", c, true},
        {"Łodz", "lodz", cd, false},  // Ł is a letter of its own
        {"ΣΟΦΙΑ", "σοφια", c, true},
        {"\xff", "?", exact, true},  // a stray byte is one character
        {"\xff", "\xfe", c, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ZKLike::matches(t.text, t.pattern, t.options), t.matches) << t.text << " LIKE " << t.pattern;
    }
}

// The family filters on remote-host records.
TEST(FamilyPredicate, Table) {
    // The vendor is given as "Lumora" while the records say "lumora" or "LUMORA", so the rows also
    // show that the vendor is compared without regard to case.
    const auto lumora = ZKGenericDeviceScanner::lumoraPredicate("Lumora");
    const auto pro = ZKGenericDeviceScanner::lumoraProPredicate();
    const struct {
        const char* what;
        std::shared_ptr<ZKPredicate> predicate;
        std::shared_ptr<ZKRemoteHost> host;
        bool passes;
    } cases[] = {
        {"access point", lumora, host("LUMORA", "lumora", "192.168.203.1"), true},
        {"second access point", lumora, host("lumora", "LUMORA", "192.168.111.1"), true},
        {"other address", lumora, host("LUMORA", "lumora", "10.0.0.5"), false},
        {"client mode", lumora, host("LUMORA", "lumora", "10.0.0.5", "200000"), true},
        {"other bits only", lumora, host("LUMORA", "lumora", "10.0.0.5", "1FFFFF"), false},
        {"no family", lumora, host(std::nullopt, "lumora", "192.168.203.1"), true},
        {"other family", lumora, host("other", "lumora", "192.168.203.1"), false},
        {"no vendor", lumora, host("lumora", std::nullopt, "192.168.203.1"), false},
        {"other vendor", lumora, host("lumora", "lumoraX", "192.168.203.1"), false},
        {"vendor pattern", ZKGenericDeviceScanner::lumoraPredicate("lu*"), host("lumora", "lumora", "192.168.203.1"),
         true},
        {"vendor with spaces", ZKGenericDeviceScanner::lumoraPredicate(" lumora "),
         host("lumora", "lumora", "192.168.203.1"), false},
        {"pro access point", pro, host("lumorapro", "any", "192.168.168.1"), true},
        {"pro client mode", pro, host("LumoraPro", "any", "10.0.0.5", "200000"), true},
        {"pro other address", pro, host("lumorapro", "any", "10.0.0.5"), false},
        {"pro needs its family", pro, host("lumora", "any", "192.168.168.1"), false},
        {"pro without family", pro, host(std::nullopt, "any", "192.168.168.1"), false},
        {"pro with vendor", ZKGenericDeviceScanner::lumoraProPredicate("lumora"),
         host("lumorapro", "Lumora", "192.168.168.1"), true},
        {"pro with other vendor", ZKGenericDeviceScanner::lumoraProPredicate("lumora"),
         host("lumorapro", "other", "192.168.168.1"), false},
        {"debug ignores the address", ZKGenericDeviceScanner::lumoraDebugPredicate(),
         host(std::nullopt, "LUMORA", "10.0.0.5"), true},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(t.predicate->evaluate(*t.host), t.passes) << t.what;
    }
}

TEST(FamilyPredicate, EmptyVendorIsAProgrammingError) {
    // A try block is used because the message is checked too, which EXPECT_THROW cannot do. If
    // nothing is thrown, FAIL records the failure and leaves the test at once.
    try {
        ZKGenericDeviceScanner::vendorPredicate("");
        FAIL() << "no error";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_NE(std::string(error.what()).find("vendor should not be nil"), std::string::npos);
    }
    // The composed predicate refuses an empty vendor as well, so a caller has to rule one out
    // before building it.
    EXPECT_THROW(ZKGenericDeviceScanner::lumoraPredicate(""), plat::ProgrammingError);
}

// The vendor text comes from the setting, else from Info.plist, as stored.
TEST(LumoraCheck, VendorTextFromSettingElseInfoPlist) {
    // The bundle lives in a directory under the home, so the home must be constructed first; being
    // declared first, it is also destroyed last.
    TestHome home;
    TestBundle bundle(home.path() / "bundle");
    bundle.addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>ZKVendorString</key><string> Lumora </string></dict></plist>
)");
    // No setting has been written yet, so the text comes from the bundle, with both of its spaces
    // kept.
    EXPECT_EQ(LumoraCheck::vendorStringFromPlist(), " Lumora ");
    // With its spaces the vendor text matches no announced vendor.
    EXPECT_FALSE(LumoraCheck::isLumoraDevice(*merged(host("lumora", "Lumora", "192.168.203.1"))));

    // The plist is still in place, so this shows that the setting wins over it. It also shows that
    // the earlier answer is not kept: the next call already sees the new text.
    configureVendor(home, "Lumora");
    EXPECT_EQ(LumoraCheck::vendorStringFromPlist(), "Lumora");
    EXPECT_TRUE(LumoraCheck::isLumoraDevice(*merged(host("lumora", "lumora", "192.168.203.1"))));
}

// Only merged records with a remote-host half are judged; everything else is not of the family,
// whatever it announces, and nothing is read to say so.
TEST(LumoraCheck, OnlyMergedRecordsAreJudged) {
    TestHome home;
    plat::LogCapture log;  // no vendor configured: judging would log
    // This host meets the pro rule by its address and by its service bit. That it is still refused
    // while bare shows that the refusal rests on the kind of record, not on its values.
    const auto accepted = host("lumorapro", "lumora", "192.168.168.1", "200000");
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("192.168.203.1");
    auto projectorOnly = ZKGenericDevice::create();
    // A merged record without a remote host is refused too, although its projector sits at an
    // address the family predicate accepts.
    projectorOnly->setProjector(projector);

    // The screen and Chromecast devices carry that same access point address, so an implementation
    // that looked at addresses alone would fail here.
    const std::shared_ptr<ZKPrototypeDevice> others[] = {
        accepted,
        projector,
        projectorOnly,
        ZKDemoDevice::create(),
        ZKOfflineDevice::create(),
        ZKScreenDevice::create(nullptr, {.name = "Box", .hostName = "box.local", .addresses = {"192.168.203.1"}}, {}),
        ZKChromecastDevice::create({"id", "TV", "192.168.203.1", 8009, "TV"}),
    };
    for (const auto& device : others) {
        EXPECT_FALSE(LumoraCheck::isLumoraDevice(*device)) << device->className();
        EXPECT_FALSE(LumoraCheck::isLumoraProDevice(*device)) << device->className();
    }
    // Checked before the accepted device is judged, so the empty log speaks for the refused
    // records alone.
    EXPECT_TRUE(log.lines().empty());
    // Passes with no vendor configured: the pro check does not depend on the vendor setting.
    EXPECT_TRUE(LumoraCheck::isLumoraProDevice(*merged(accepted)));
}

// A vendor text missing from configuration makes no receiver one of the family, and is logged once.
TEST(LumoraCheck, NoVendorConfiguredAnswersNoAndLogsOnce) {
    TestHome home;
    plat::LogCapture log;
    // Everything about this device fits the family, as the last check shows, so the refusals
    // before it can come only from the missing vendor text.
    const auto device = merged(host("lumora", "lumora", "192.168.203.1"));
    EXPECT_FALSE(LumoraCheck::isLumoraDevice(*device));
    // An empty vendor counts as a missing one. LumoraCheck has to catch it itself, because
    // building a predicate from an empty vendor throws ProgrammingError.
    configureVendor(home, "");
    EXPECT_FALSE(LumoraCheck::isLumoraDevice(*device));
    EXPECT_EQ(log.lines().size(), 1u);

    // A refusal is not remembered: once a vendor is configured, the same device object passes on
    // the next call.
    configureVendor(home, "lumora");
    EXPECT_TRUE(LumoraCheck::isLumoraDevice(*device));
}
