/*
 * Checks where the offline receiver gets its capability dictionary: from a property list in the
 * bundle, or nowhere if that resource is missing, while the service mask is the same in both
 * cases. The first test compares it with a reading that goes through an outside tool, the second
 * points the bundle at a directory without the resource.
 */
#include "app/receivers/ZKOfflineDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// The offline receiver's features are the shipped setting, as libplist reads it too.
TEST(OfflineDevice, FeaturesAreTheShippedSetting) {
    TestHome home;
    const auto path = plat::Bundle::main().pathForResource("OfflineModeCustomizationSetting", "plist");
    ASSERT_TRUE(path);
    const auto converted = support::runProcess({"plistutil", "-i", path->string(), "-f", "xml"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const auto read = plat::PropertyList::read(plat::Data(converted.out.begin(), converted.out.end()));
    ASSERT_TRUE(read && read->isObject());
    ZKPrototypeDevice::StringDictionary expected;
    for (const auto& key : read->getMemberNames()) {
        expected[key] = (*read)[key].asString();
    }

    auto offline = ZKOfflineDevice::create();
    // Guards the comparison below, which two empty dictionaries would also pass.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(offline->bitmaskDictionary(), expected);
    EXPECT_EQ(offline->dict()->at("lumora.service.ios"), "0x1337CF");
}

// Without the resource there is no capability dictionary and the mask decides.
TEST(OfflineDevice, MissingSettingLeavesTheMask) {
    TestHome home;
    const char* previous = std::getenv("LUMORA_BUNDLE");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> restore = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("LUMORA_BUNDLE", home.path().c_str(), 1);
    // The bundle has to be reset for the changed variable to count, here and again after it is
    // restored.
    plat::Bundle::resetForTesting();

    auto offline = ZKOfflineDevice::create();
    EXPECT_FALSE(offline->bitmaskDictionary());
    EXPECT_EQ(offline->serviceBitMask(), 0x1337CFu);

    // A variable that was unset is removed again, not left as an empty text. The checks above are
    // EXPECTs, so a failing one still reaches this step.
    if (restore) {
        setenv("LUMORA_BUNDLE", restore->c_str(), 1);
    } else {
        unsetenv("LUMORA_BUNDLE");
    }
    plat::Bundle::resetForTesting();
}
