/*
 * Stores a receiver's base fields, archives and restores them, and supplies the text helpers with
 * which records compare and describe themselves. encodeWithCoder() and decodeBaseFields() are a
 * pair over the same six keys, and createWithCoder() makes the object first and then fills it
 * through the latter. Capability bits go through objectForKey() and bitMaskFromText(), where a
 * missing table, a missing key and an empty text all end as 0.
 */
#include "app/receivers/ZKPrototypeDevice.h"

#include "app/receivers/ZKStringUtility.h"
#include "platform/core/Assert.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cstdio>

namespace {

// Exists for its initializer, which registers the class during static initialization; the value
// itself is not read.
[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKPrototypeDevice>();

}  // namespace

std::shared_ptr<ZKPrototypeDevice> ZKPrototypeDevice::create() {
    return std::shared_ptr<ZKPrototypeDevice>(new ZKPrototypeDevice());
}

std::shared_ptr<ZKPrototypeDevice> ZKPrototypeDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = create();
    device->decodeBaseFields(coder);
    return device;
}

std::optional<std::string> ZKPrototypeDevice::objectForKey(const std::string& key) const {
    return entry(m_parameters, key);
}

uint32_t ZKPrototypeDevice::serviceBitMask() const {
    return bitMaskFromText(objectForKey(kServiceKey));
}

bool ZKPrototypeDevice::isEqual(const ZKPrototypeDevice* /*other*/) const {
    // There is no return after this, so the method relies on ZK_FAIL leaving it by a throw.
    ZK_FAIL("subclass should implement isEqual:");
}

void ZKPrototypeDevice::encodeWithCoder(plat::KeyedArchiver& coder) const {
    // Reads the stored members, not the virtual getters, so an overriding getter does not change
    // the archive. The keys must stay the same as in decodeBaseFields(); m_bitmaskDictionary is
    // not written.
    coder.encodeString(m_ipAddress.get(), "ipaddress");
    coder.encodeString(m_deviceModel, "devicemodel");
    coder.encodeString(m_vendor, "vendor");
    coder.encodeString(m_hostName, "hostname");
    coder.encodeString(m_srcvers, "srcvers");
    coder.encodeStringDictionary(m_parameters, "parameters");
}

void ZKPrototypeDevice::decodeBaseFields(const plat::KeyedUnarchiver& coder) {
    m_ipAddress.set(coder.decodeString("ipaddress"));
    m_deviceModel = coder.decodeString("devicemodel");
    m_vendor = coder.decodeString("vendor");
    m_hostName = coder.decodeString("hostname");
    m_srcvers = coder.decodeString("srcvers");
    m_parameters = coder.decodeStringDictionary("parameters");
}

const ZKPrototypeDevice::Extensions& ZKPrototypeDevice::familyAudioFormats() {
    static const Extensions formats = {"ape", "flac", "ogg", "mp3", "wma", "wav",  "m4a", "aac",
                                       "rm",  "dts",  "ac3", "ra",  "aif", "aiff", "mka"};
    return formats;
}

const ZKPrototypeDevice::Extensions& ZKPrototypeDevice::familyVideoFormats() {
    static const Extensions formats = {"avi", "divx", "xvid", "mp4", "mov",  "vob", "dat", "ts",  "m2ts", "mts",
                                       "mkv", "rmvb", "rm",   "mpg", "mpeg", "wmv", "m4v", "3gp", "flv",  "asf"};
    return formats;
}

std::optional<std::string> ZKPrototypeDevice::entry(const std::optional<StringDictionary>& table,
                                                    const std::string& key) {
    if (!table) {
        return std::nullopt;
    }
    auto found = table->find(key);
    if (found == table->end()) {
        return std::nullopt;
    }
    return found->second;
}

uint32_t ZKPrototypeDevice::bitMaskFromText(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return 0;
    }
    return ZKStringUtility::hexIntValue(*text);
}

ZKComparisonResult ZKPrototypeDevice::compareFields(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& fields) {
    for (const auto& [mine, theirs] : fields) {
        // A pair with a side missing is skipped, so OrderedSame does not prove that the records
        // are equal. With the pairs (nothing, "b"), ("x", "x") and ("10", "9"), the third decides,
        // and as text "10" sorts before "9", giving ascending.
        if (!mine || !theirs || *mine == *theirs) {
            continue;
        }
        return *mine < *theirs ? ZKComparisonResult::OrderedAscending : ZKComparisonResult::OrderedDescending;
    }
    return ZKComparisonResult::OrderedSame;
}

ZKComparisonResult ZKPrototypeDevice::compareEqualTexts(const std::optional<std::string>& mine,
                                                        const std::optional<std::string>& theirs) {
    return mine && theirs && *mine == *theirs ? ZKComparisonResult::OrderedSame : ZKComparisonResult::OrderedAscending;
}

std::string ZKPrototypeDevice::identity() const {
    // A 64-bit address printed as 0x and 16 digits takes 19 bytes with the terminator, so 32 leave
    // room.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return className() + "<" + address + ">";
}

std::string ZKDescriptionText(const std::optional<std::string>& text) {
    return text ? *text : "(null)";
}
