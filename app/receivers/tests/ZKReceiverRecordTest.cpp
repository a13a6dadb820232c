/*
 * Checks the receiver records as plain values: service mask, names and addresses, equality, order,
 * copies and what survives an archive. Most of the detail concerns the merged record, which holds
 * a remote host and a projector and answers from one or the other depending on which is present
 * and, for the address, which was set last. Archive tests pass a record through the keyed archiver
 * and compare what comes back with what was set. The country pinned for the mask test is shared
 * state, so that test ends up with no country pinned.
 */
#include "app/receivers/URLUtility.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/KeyedArchiver.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using Dictionary = ZKPrototypeDevice::StringDictionary;

// Name and model are the same for each host built here, so two of them differ only in address and
// parameters unless a test changes more.
std::shared_ptr<ZKRemoteHost> remoteHost(const std::string& address, Dictionary parameters = {}) {
    auto host = ZKRemoteHost::create();
    host->setIpAddress(address);
    host->setHostName("living-room");
    host->setDeviceModel("LD-200");
    host->setParameters(std::move(parameters));
    return host;
}

// Sets just the address and model, so passcode, checksum and the other texts start out missing.
std::shared_ptr<ZKProjectorDevice> projector(const std::string& address) {
    auto device = ZKProjectorDevice::create();
    device->setIpAddress(address);
    device->setDeviceModel("PJ-10");
    return device;
}

// Archives a record and reads it back as T. The caller has to name T, since it appears only in the
// return type and cannot be deduced from the argument.
template <typename T>
std::shared_ptr<T> roundTrip(const plat::Archivable& record) {
    return plat::KeyedUnarchiver::unarchiveObjectWithData<T>(plat::KeyedArchiver::archivedDataWithRootObject(record));
}

}  // namespace

// The mask is the leading hexadecimal number of "lumora.service.ios".
TEST(ReceiverRecord, ServiceBitMaskReadsLeadingHex) {
    // Leading spaces and a 0x prefix are accepted, and reading stops at the first character that
    // is not a hex digit, so "3dfz" gives 0x3DF. "123456789" does not fit in 32 bits and is held
    // at 0xFFFFFFFF instead of wrapping to 0x23456789. No digits, empty text and a missing entry
    // all give 0.
    const std::vector<std::pair<std::optional<std::string>, uint32_t>> cases = {{"13b4cf", 0x13B4CF},
                                                                                {"0x13B4CF", 0x13B4CF},
                                                                                {"  13B4CF", 0x13B4CF},
                                                                                {"3dfz", 0x3DF},
                                                                                {"", 0},
                                                                                {std::nullopt, 0},
                                                                                {"123456789", 0xFFFFFFFF},
                                                                                {"zz", 0}};
    for (const auto& [text, mask] : cases) {
        auto record = ZKPrototypeDevice::create();
        if (text) {
            record->setParameters(Dictionary{{"lumora.service.ios", *text}});
        }
        EXPECT_EQ(record->serviceBitMask(), mask) << text.value_or("(none)");
    }
}

// The merged record prefers the entry for the user's country, then the plain one, then 0x3DF.
TEST(ReceiverRecord, MergedMaskFollowsTheCountry) {
    TestHome home;
    auto merged = ZKGenericDevice::create();
    merged->setRemoteHost(
        remoteHost("10.0.0.5", {{"lumora.service.ios", "13b4cf"}, {"lumora.service.ios.TW", "1337cf"}}));
    merged->setProjector(projector("10.0.0.5"));

    // TW has an entry of its own under the key ending in ".TW". US has none and falls back to the
    // plain key, as does a record read with no country pinned.
    plat::DeviceInfo::shared().pinCountry("TW");
    EXPECT_EQ(merged->serviceBitMask(), 0x1337CFu);
    plat::DeviceInfo::shared().pinCountry("US");
    EXPECT_EQ(merged->serviceBitMask(), 0x13B4CFu);
    plat::DeviceInfo::shared().pinCountry(std::nullopt);
    EXPECT_EQ(merged->serviceBitMask(), 0x13B4CFu);

    // An entry that is present but empty still counts as an entry: it reads as 0, and the default
    // 0x3DF is not used.
    merged->setRemoteHost(remoteHost("10.0.0.5", {{"lumora.service.ios", ""}}));
    EXPECT_EQ(merged->serviceBitMask(), 0u);
    EXPECT_FALSE(merged->remoteHost()->isClientModeEnable());
    // Client mode hangs on bit 21, 0x200000, which the empty mask above does not have.
    merged->setRemoteHost(remoteHost("10.0.0.5", {{"lumora.service.ios", "0x200000"}}));
    EXPECT_TRUE(merged->remoteHost()->isClientModeEnable());
}

// Without a remote host the projector names the record and gives its address, and the rest is
// nothing; with neither half the record has a placeholder name.
TEST(ReceiverRecord, MergedRecordWithOneHalf) {
    TestHome home;
    auto merged = ZKGenericDevice::create();
    EXPECT_EQ(merged->displayName(), "UNKNOWN_LUMORA_DEVICE");

    merged->setProjector(projector("10.0.0.7"));
    EXPECT_EQ(merged->displayName(), "PJ-10");
    EXPECT_EQ(merged->ipAddress(), "10.0.0.7");
    // Looking up "ipAddress" by key finds nothing without a remote host, although ipAddress() has
    // just given the projector's. The display name, in contrast, is found both ways.
    EXPECT_EQ(merged->objectForKey("ipAddress"), std::nullopt);
    EXPECT_EQ(merged->objectForKey("displayName"), "PJ-10");
    // One check for five optionals: it fails if any of them holds a value.
    EXPECT_FALSE(merged->deviceModel() || merged->vendor() || merged->hostName() || merged->srcvers() ||
                 merged->parameters());
    // With no remote host there is no entry to read, so the mask is the default.
    EXPECT_EQ(merged->serviceBitMask(), 0x3DFu);

    merged->setRemoteHost(remoteHost("10.0.0.8", {{"family", "lumo"}}));
    EXPECT_EQ(merged->ipAddress(), "10.0.0.8");  // the half set last
    EXPECT_EQ(merged->displayName(), "living-room");
    EXPECT_EQ(merged->objectForKey("ipAddress"), "10.0.0.8");
    EXPECT_EQ(merged->objectForKey("family"), "lumo");
    merged->setRemoteHost(nullptr);
    EXPECT_EQ(merged->ipAddress(), "10.0.0.8");
}

// Remote hosts are equal by "deviceid"; projectors by address; merged records need both halves
// equal, so one that lacks a half is not even equal to itself. The base record refuses.
TEST(ReceiverRecord, Equality) {
    // The same deviceid with different addresses, so equality here cannot come from the address.
    auto a = remoteHost("10.0.0.1", {{"deviceid", "D1"}});
    auto b = remoteHost("10.0.0.2", {{"deviceid", "D1"}});
    auto anonymous = remoteHost("10.0.0.1");
    EXPECT_TRUE(a->isEqual(b.get()));
    // Without a deviceid there is nothing to match, so the host is not equal even to itself. Code
    // that searches a list by isEqual will not find such a host.
    EXPECT_FALSE(anonymous->isEqual(anonymous.get()));
    EXPECT_FALSE(a->isEqual(projector("10.0.0.1").get()));
    EXPECT_FALSE(a->isEqual(nullptr));

    EXPECT_TRUE(projector("10.0.0.1")->isEqual(projector("10.0.0.1").get()));
    // Two projectors without an address are not equal either; a missing value does not match
    // another missing value.
    EXPECT_FALSE(ZKProjectorDevice::create()->isEqual(ZKProjectorDevice::create().get()));

    auto whole = ZKGenericDevice::create();
    whole->setRemoteHost(a);
    whole->setProjector(projector("10.0.0.1"));
    auto twin = ZKGenericDevice::create();
    twin->setRemoteHost(b);
    twin->setProjector(projector("10.0.0.1"));
    // The halves match by different rules, the hosts by deviceid D1 and the projectors by address,
    // so the differing host addresses do no harm.
    EXPECT_TRUE(whole->isEqual(twin.get()));
    auto half = ZKGenericDevice::create();
    half->setProjector(projector("10.0.0.1"));
    EXPECT_FALSE(half->isEqual(half.get()));
    EXPECT_FALSE(whole->isEqual(half.get()));

    auto base = ZKPrototypeDevice::create();
    // Written out instead of using EXPECT_THROW because the message is checked too; FAIL covers
    // the case where nothing is thrown.
    try {
        base->isEqual(base.get());
        FAIL() << "the base record has no equality";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_EQ(error.text(), "subclass should implement isEqual:");
    }
    // The demo record inherits the refusal, and a null argument does not avoid it: the call throws
    // where other records answer false.
    EXPECT_THROW(ZKDemoDevice::create()->isEqual(nullptr), plat::ProgrammingError);
}

// Orders: remote hosts and projectors by the first differing field as plain text, skipping
// fields missing on either side; merged records are the same only for the same class, name and
// address.
TEST(ReceiverRecord, Ordering) {
    using R = ZKComparisonResult;
    EXPECT_EQ(remoteHost("10.0.0.10")->compare(*remoteHost("10.0.0.2")), R::OrderedAscending);
    EXPECT_EQ(remoteHost("10.0.0.2")->compare(*remoteHost("10.0.0.10")), R::OrderedDescending);
    auto noAddress = remoteHost("10.0.0.2");
    // With the address missing on one side, comparison moves on past it and "ZZ" against "LD-200"
    // decides. Were the missing address ordered first, the answer would be ascending.
    noAddress->setIpAddress(std::nullopt);
    noAddress->setDeviceModel("ZZ");
    EXPECT_EQ(noAddress->compare(*remoteHost("10.0.0.1")), R::OrderedDescending);  // decided by the model
    EXPECT_EQ(remoteHost("10.0.0.1")->compare(*remoteHost("10.0.0.1")), R::OrderedSame);

    auto p = projector("10.0.0.1");
    auto q = projector("10.0.0.1");
    q->setPasscode("1234");
    EXPECT_EQ(p->compare(*q), R::OrderedSame);  // passcode missing on one side
    // Now both sides have a passcode, so it counts, and "0000" sorts before "1234".
    p->setPasscode("0000");
    EXPECT_EQ(p->compare(*q), R::OrderedAscending);

    auto merged = ZKGenericDevice::create();
    merged->setProjector(projector("10.0.0.1"));
    auto other = ZKGenericDevice::create();
    other->setProjector(projector("10.0.0.1"));
    EXPECT_EQ(merged->compare(*other), R::OrderedSame);
    // The name and address agree, but a plain projector is another class, so the two are not the
    // same.
    EXPECT_EQ(merged->compare(*projector("10.0.0.1")), R::OrderedAscending);
    other->setProjector(projector("10.0.0.0"));
    EXPECT_EQ(merged->compare(*other), R::OrderedAscending);
    // Some records have no ordering at all, which a caller can find out here before comparing.
    EXPECT_FALSE(ZKDemoDevice::create()->respondsToCompare());
}

// The base record keeps its six stored fields through an archive; the capability dictionary is
// not archived.
TEST(ReceiverRecord, BaseArchiveKeepsStoredFields) {
    auto record = ZKPrototypeDevice::create();
    record->setIpAddress("10.1.1.1");
    record->setDeviceModel("M");
    record->setVendor("V");
    record->setHostName("H");
    record->setSrcvers("1.2");
    record->setParameters(Dictionary{{"a", "b"}});
    record->setBitmaskDictionary(Dictionary{{"photo", "enable"}});

    auto back = roundTrip<ZKPrototypeDevice>(*record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), "ZKPrototypeDevice");
    EXPECT_EQ(back->ipAddress(), "10.1.1.1");
    EXPECT_EQ(back->deviceModel(), "M");
    EXPECT_EQ(back->vendor(), "V");
    EXPECT_EQ(back->hostName(), "H");
    EXPECT_EQ(back->srcvers(), "1.2");
    EXPECT_EQ(back->parameters(), (Dictionary{{"a", "b"}}));
    EXPECT_FALSE(back->bitmaskDictionary());
    // A field that was not set comes back missing, not as an empty text.
    EXPECT_FALSE(roundTrip<ZKPrototypeDevice>(*ZKPrototypeDevice::create())->ipAddress());
}

// A merged record writes only its two halves and takes its address back from the remote host; a
// projector keeps its four texts but not its split-screen place or flags.
TEST(ReceiverRecord, MergedAndProjectorArchives) {
    auto pj = projector("10.0.0.9");
    pj->setProtocolVersion("2");
    pj->setUserName("u");
    pj->setPasscode("p");
    pj->setMd5("abc");
    // Split, position, discovery and three of the flags are given values other than their
    // defaults, so the zeros and falses checked after the round trip show that they were dropped.
    pj->setSplit(3);
    pj->setPosition(2);
    pj->setDiscovery(7);
    pj->setPixViewerEnabled(true);
    pj->setHTTPStreamingEnabled(true);
    pj->setStreamingMediaAudioEnable(true);
    auto merged = ZKGenericDevice::create();
    merged->setRemoteHost(remoteHost("10.0.0.8", {{"deviceid", "D"}}));
    merged->setProjector(pj);  // the record's own address is now the projector's

    const auto data = plat::KeyedArchiver::archivedDataWithRootObject(*merged);
    const auto json = plat::parseJson(data);
    ASSERT_TRUE(json);
    // JsonCpp returns member names in sorted order, hence this sequence. There is no address key,
    // so the merged record's own address is not written.
    EXPECT_EQ(json->getMemberNames(), (std::vector<std::string>{"$class", "projector", "remoteHost"}));

    auto back = plat::KeyedUnarchiver::unarchiveObjectWithData<ZKGenericDevice>(data);
    ASSERT_TRUE(back && back->remoteHost() && back->projector());
    EXPECT_EQ(back->ipAddress(), "10.0.0.8");
    EXPECT_EQ(back->remoteHost()->objectForKey("deviceid"), "D");
    const auto& p = *back->projector();
    EXPECT_EQ(std::vector<std::optional<std::string>>({p.protocolVersion(), p.userName(), p.passcode(), p.md5()}),
              std::vector<std::optional<std::string>>({"2", "u", "p", "abc"}));
    EXPECT_EQ(p.split(), 0);
    EXPECT_EQ(p.position(), 0);
    EXPECT_EQ(p.discovery(), 0);
    // Joined into one check, so a failure does not say which flag came back on.
    EXPECT_FALSE(p.isPixViewerEnabled() || p.isLiveCamEnabled() || p.isStreamingMediaEnabled() ||
                 p.isStreamingDocEnabled() || p.isSplitScreenEnabled() || p.isDropboxEnabled() || p.isWebEnabled() ||
                 p.isHTTPStreamingEnabled() || p.isStreamingMediaAudioEnable());

    auto onlyProjector = ZKGenericDevice::create();
    onlyProjector->setProjector(projector("10.0.0.3"));
    // With no remote host in the archive, the address comes from the projector.
    EXPECT_EQ(roundTrip<ZKGenericDevice>(*onlyProjector)->ipAddress(), "10.0.0.3");
}

// A copy carries the reply's fields, place and flags; the authenticity field stays behind.
TEST(ReceiverRecord, ProjectorCopy) {
    auto pj = projector("10.0.0.9");
    pj->setMd5("abc");
    pj->setSplit(2);
    pj->setWebEnabled(true);
    // A negative value, to show that the sign is carried over as well.
    pj->setDiscovery(-4);
    auto twin = pj->copy();
    // Compares the pointers, so it shows that the copy is an object of its own.
    EXPECT_NE(twin, pj);
    EXPECT_EQ(twin->ipAddress(), "10.0.0.9");
    EXPECT_EQ(twin->deviceModel(), "PJ-10");
    EXPECT_EQ(twin->split(), 2);
    EXPECT_TRUE(twin->isWebEnabled());
    EXPECT_EQ(twin->discovery(), -4);
    // The archive keeps this field, as the test above shows, but a copy does not; code that needs
    // it has to set it on the copy.
    EXPECT_FALSE(twin->md5());
}

// Screen boxes and Chromecasts take their address and name from the service or the Cast device;
// those do not survive an archive.
TEST(ReceiverRecord, ScreenBoxAndChromecastValues) {
    // With no host name and no deviceid given, the service name stands in for both. An empty
    // address list gives no address, and the port is handed out as text.
    auto named = ZKScreenDevice::create(nullptr, {.name = "Box", .hostName = std::nullopt, .addresses = {}, .port = 80},
                                        {{"srcvers", "3.1"}});
    EXPECT_EQ(named->hostName(), "Box");
    EXPECT_EQ(named->objectForKey("deviceid"), "Box");
    EXPECT_EQ(named->ipAddress(), std::nullopt);
    EXPECT_EQ(named->srcvers(), "3.1");
    EXPECT_EQ(named->port(), "80");

    // With no service name either, the placeholder serves as host name and as deviceid, so
    // nameless boxes all share one id.
    auto nameless = ZKScreenDevice::create(nullptr, {}, {});
    EXPECT_EQ(nameless->hostName(), "UNKNOWN_LUMOSCREEN_DEVICE");
    EXPECT_EQ(nameless->objectForKey("deviceid"), "UNKNOWN_LUMOSCREEN_DEVICE");

    // Values that are given win over the service name, and of the two addresses the first is used.
    auto box = ZKScreenDevice::create(
        nullptr, {.name = "Box", .hostName = "box.local", .addresses = {"10.0.0.4", "10.0.0.40"}, .port = 9000},
        {{"deviceid", "S1"}});
    EXPECT_EQ(box->hostName(), "box.local");
    EXPECT_EQ(box->objectForKey("deviceid"), "S1");
    EXPECT_EQ(box->ipAddress(), "10.0.0.4");
    EXPECT_EQ(box->displayName(), "Box");
    EXPECT_EQ(box->serviceBitMask(), 0x13B4CFu);
    EXPECT_EQ(box->bitmaskDictionary()->size(), 10u);

    // The host name is a fixed text and not taken from the Cast device, while its id C1 becomes
    // the deviceid.
    auto cast = ZKChromecastDevice::create({"C1", "TV", "10.0.0.4", 8009, "TV"});
    EXPECT_EQ(cast->hostName(), "Chromecast");
    EXPECT_EQ(cast->displayName(), "TV");
    EXPECT_EQ(cast->objectForKey("deviceid"), "C1");
    EXPECT_EQ(cast->serviceBitMask(), 0x13B4CFu);
    EXPECT_EQ(cast->srcvers(), "");
    // Both have the address 10.0.0.4. Their classes, display names and host names differ, and the
    // order still calls them the same.
    EXPECT_EQ(cast->compare(*box), ZKComparisonResult::OrderedSame);
    EXPECT_EQ(cast->classSupportedVideoFormat(), (ZKPrototypeDevice::Extensions{"mp4", "mov"}));

    auto boxBack = roundTrip<ZKScreenDevice>(*box);
    ASSERT_TRUE(boxBack);
    // The host name is stored with the record and survives, unlike the address and display name,
    // which come back missing.
    EXPECT_EQ(boxBack->hostName(), "box.local");
    EXPECT_FALSE(boxBack->ipAddress() || boxBack->displayName() || boxBack->srcvers());
    auto castBack = roundTrip<ZKChromecastDevice>(*cast);
    ASSERT_TRUE(castBack);
    EXPECT_FALSE(castBack->ipAddress() || castBack->displayName());
}

// The stand-in receivers: the demo receiver offers every feature, the offline one what the
// shipped setting says; both carry the demo mask and this computer's vendor identifier.
TEST(ReceiverRecord, DemoAndOfflineValues) {
    TestHome home;
    auto demo = ZKDemoDevice::create();
    auto offline = ZKOfflineDevice::create();
    const auto vendorId = plat::DeviceInfo::shared().vendorUUID();
    // The casts give both pointers one type, as the list needs; demo and offline keep the objects
    // alive during the loop.
    for (const ZKPrototypeDevice* device :
         {static_cast<const ZKPrototypeDevice*>(demo.get()), static_cast<const ZKPrototypeDevice*>(offline.get())}) {
        EXPECT_EQ(device->serviceBitMask(), 0x1337CFu);
        EXPECT_EQ(device->objectForKey("deviceid"), vendorId);
        EXPECT_EQ(device->srcvers(), "");
        EXPECT_EQ(device->classSupportedAudioFormat()->size(), 15u);
        EXPECT_EQ(device->classSupportedVideoFormat()->size(), 20u);
        EXPECT_FALSE(URLUtility::appInfoUploadURL(*device) || URLUtility::dongleInfoUploadURL(*device));
    }
    EXPECT_EQ(demo->displayName(), "Demo Device");
    EXPECT_EQ(offline->displayName(), "Offline Device");
    const auto& features = *demo->bitmaskDictionary();
    EXPECT_EQ(features.size(), 15u);
    // The demo dictionary has 15 entries against the 10 of a screen box. These five are enabled in
    // it and absent from the screen box capabilities, so the two lists cannot be swapped for each
    // other.
    for (const auto* key : {"lumoair", "dlna", "setting", "help", "radio"}) {
        EXPECT_EQ(features.at(key), "enable") << key;
        EXPECT_FALSE(ZKScreenDevice::screenCapabilities().contains(key)) << key;
    }
}
