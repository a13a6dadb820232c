/*
 * Keeps two app lists and their pictures usable with or without the cloud. A list goes from the
 * network or disk into the raw map, and validateAndSetupJSONRowObjectsVersion() then picks one
 * member of it and turns that into row entries. Successful downloads are also written to disk,
 * where later offline or failed loads find them. The entries get a weak reference to this object
 * and ask it for pictures through downloadImage(), and setObject() puts the decoded picture back
 * into the entry. Network completions hold the downloader weakly, so an answer that comes after
 * its release is dropped.
 */
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKURLPathUtility.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/http/HttpClient.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>

namespace {

// <folder>/<name>.<type>, or nothing when the file name could leave the folder.
std::optional<std::filesystem::path> localPath(const std::string& name, const std::string& type) {
    const std::string fileName = name + "." + type;
    // The joined name is checked, not its two parts, because the joined name is what gets appended
    // to the folder.
    if (!ZKURLPathUtility::isSafeFileName(fileName)) {
        return std::nullopt;
    }
    return std::filesystem::path(ZKFunctionURLs::localSupportDirectoryPath()) / fileName;
}

// A JSON object whose members are all arrays of objects.
bool isListDocument(const plat::Value& document) {
    // An empty object passes as well. It has no member to choose, so the caller still ends up
    // without rows.
    if (!document.isObject()) {
        return false;
    }
    for (const auto& member : document) {
        if (!member.isArray()) {
            return false;
        }
        for (const auto& entry : member) {
            if (!entry.isObject()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<ZKLumoraSupportListJsonDownloader> ZKLumoraSupportListJsonDownloader::create() {
    return create(nullptr, {});
}

// Objects are made here because the constructor is private and weak_from_this() works only under a
// shared owner.
std::shared_ptr<ZKLumoraSupportListJsonDownloader> ZKLumoraSupportListJsonDownloader::create(
    std::shared_ptr<ZKPrototypeDevice> device, std::weak_ptr<plat::ui::View> mainView) {
    return std::shared_ptr<ZKLumoraSupportListJsonDownloader>(
        new ZKLumoraSupportListJsonDownloader(std::move(device), std::move(mainView)));
}

ZKLumoraSupportListJsonDownloader::ZKLumoraSupportListJsonDownloader(std::shared_ptr<ZKPrototypeDevice> device,
                                                                     std::weak_ptr<plat::ui::View> mainView)
    : m_device(std::move(device)), m_mainView(std::move(mainView)) {}

// The sending queue is shared with the entries and may outlive this object, so its work is
// cancelled explicitly.
ZKLumoraSupportListJsonDownloader::~ZKLumoraSupportListJsonDownloader() {
    cancelAllQueue();
}

// The result doubles as a test for known lists: a list without a file name is neither cached nor
// looked up on disk.
std::optional<std::string> ZKLumoraSupportListJsonDownloader::jsonDictionKeyFileName(const std::string& listName) {
    if (listName == kZKSupportListDLNA) {
        return "iOSDMR";
    }
    if (listName == kZKSupportListLumoAir) {
        return "iOSAir";
    }
    return std::nullopt;
}

std::optional<plat::Data> ZKLumoraSupportListJsonDownloader::loadFromLocal(const std::string& name,
                                                                           const std::string& type) {
    auto cached = localPath(name, type);
    if (!cached) {
        return std::nullopt;
    }
    // The existence of the cached file decides here. Once it is there, the shipped copy is not
    // consulted, whereas loadLocalList() goes on to the shipped list when the cached one does not
    // parse.
    if (std::error_code ignored; std::filesystem::is_regular_file(*cached, ignored)) {
        return plat::files::readFile(*cached);
    }
    if (auto shipped = plat::Bundle::main().pathForResource(name, type, kShippedFolder)) {
        return plat::files::readFile(*shipped);
    }
    return std::nullopt;
}

void ZKLumoraSupportListJsonDownloader::writeToLocal(const plat::Data& data, const std::string& name,
                                                     const std::string& type) {
    auto path = localPath(name, type);
    if (!path) {
        return;
    }
    // An ofstream creates no folders, so the support folder must exist by now. An older copy is
    // truncated and replaced.
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

int32_t ZKLumoraSupportListJsonDownloader::integerValue(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Capping at 2147483648 in each step keeps the product far inside 64 bits however many
        // digits follow. The cap is one above INT32_MAX so that a negative number can still reach
        // INT32_MIN: "-9999999999" gives -2147483648, while "9999999999" is clamped to 2147483647
        // below. Digits end at the first other character, so "12.5" gives 12.
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t(INT32_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::optional<plat::Value> ZKLumoraSupportListJsonDownloader::loadLocalList(const std::string& fileName) {
    if (auto cached = localPath(fileName, kListType)) {
        if (auto data = plat::files::readFile(*cached)) {
            if (auto document = plat::parseJson(*data)) {
                return document;
            }
        }
    }
    if (auto shipped = plat::Bundle::main().pathForResource(fileName, kListType, kShippedFolder)) {
        if (auto data = plat::files::readFile(*shipped)) {
            return plat::parseJson(*data);
        }
    }
    return std::nullopt;
}

void ZKLumoraSupportListJsonDownloader::loadJSONSupportListsDlnaURL(const std::optional<plat::URL>& dlnaURL,
                                                                    const std::optional<plat::URL>& lumoAirURL) {
    // Raw lists are dropped too, because a failed download falls back to whatever the raw map
    // holds. With the map empty, the fallback is the copy on disk.
    m_supportListRowObjects.clear();
    m_rawJSONSupportLists.clear();
    loadJSONSupportListFromURL(dlnaURL, kZKSupportListDLNA);
    loadJSONSupportListFromURL(lumoAirURL, kZKSupportListLumoAir);
}

void ZKLumoraSupportListJsonDownloader::loadJSONSupportListFromURL(const std::optional<plat::URL>& url,
                                                                   const std::string& listName) {
    auto fileName = jsonDictionKeyFileName(listName);
    // A missing address is handled like an unreachable cloud. For an unknown list name there is no
    // local file either, so no rows are built unless the raw map already has that list.
    if (m_reachableResult != kReachable || !url) {
        if (fileName) {
            if (auto document = loadLocalList(*fileName)) {
                m_rawJSONSupportLists[listName] = std::move(*document);
            }
        }
        validateAndSetupJSONRowObjectsVersion(m_device, listName);
        return;
    }
    auto request = plat::http::HttpClientRequest::get(url->absoluteString(), plat::http::ResponseKind::Json);
    // Admits a list that the server labels as text/html; the body is still read as JSON.
    request.acceptContentType("text/html");
    request.maxResponseLength = kMaxListLength;
    plat::http::HttpClient::send(std::move(request),
                                 [weak = weak_from_this(), listName](const plat::http::HttpResult& result) {
                                     auto self = weak.lock();
                                     if (!self) {
                                         return;
                                     }
                                     std::optional<plat::Value> document;
                                     // A successful answer whose JSON is null counts as a failure,
                                     // so it can't replace a stored list.
                                     if (result.ok() && !result.response.json.isNull()) {
                                         document = result.response.json;
                                     }
                                     self->didLoadList(listName, document);
                                 });
}

void ZKLumoraSupportListJsonDownloader::didLoadList(const std::string& listName,
                                                    const std::optional<plat::Value>& document) {
    // Without a document the raw map and the cached file stay untouched, and the validation below
    // works with the list already in memory or, failing that, the one on disk.
    if (document) {
        m_rawJSONSupportLists[listName] = *document;
        if (auto fileName = jsonDictionKeyFileName(listName)) {
            std::string text = plat::writeJson(*document);
            writeToLocal(plat::Data(text.begin(), text.end()), *fileName, kListType);
        }
    }
    validateAndSetupJSONRowObjectsVersion(m_device, listName);
}

// Loads the list from disk if the raw map lacks it, checks its shape, then chooses by version. On
// false the rows of an earlier success stay in place, because the row store is written just at the
// end.
bool ZKLumoraSupportListJsonDownloader::validateAndSetupJSONRowObjectsVersion(
    const std::shared_ptr<ZKPrototypeDevice>& device, const std::string& listName) {
    if (!m_rawJSONSupportLists.count(listName)) {
        auto fileName = jsonDictionKeyFileName(listName);
        auto document = fileName ? loadLocalList(*fileName) : std::nullopt;
        if (!document) {
            return false;
        }
        m_rawJSONSupportLists[listName] = std::move(*document);
    }
    const plat::Value& document = m_rawJSONSupportLists[listName];
    // The shape check has to come before the member names are read and a row array is indexed,
    // since the document comes from the network or from disk.
    if (!isListDocument(document)) {
        return false;
    }
    std::optional<std::string> srcvers = device ? device->srcvers() : std::nullopt;
    // Without a device or a version string the receiver's limit is lifted, and the highest version
    // in the list wins.
    const bool anyVersion = !srcvers || srcvers->empty();
    const int32_t receiverVersion = anyVersion ? 0 : integerValue(*srcvers);
    std::optional<std::string> chosen;
    int32_t chosenVersion = 0;
    for (const auto& name : document.getMemberNames()) {
        const int32_t version = integerValue(name);
        // With srcvers "250" and members "100", "200" and "300", the first two qualify and "200"
        // is chosen; with no srcvers it is "300". The test for an empty choice lets the first
        // qualifying member in even when its version is 0 or below, which would not exceed the
        // starting value. Of two names with equal numbers the first one stays.
        if ((anyVersion || receiverVersion >= version) && (!chosen || version > chosenVersion)) {
            chosen = name;
            chosenVersion = version;
        }
    }
    if (!chosen) {
        return false;
    }
    setSupportListRowObjects(m_supportListRowObjects, listName, document[*chosen]);
    return true;
}

// Builds the rows in a separate map and swaps them in whole, so no row of a longer former list
// survives. A value that is not an array gives an empty map. Keys are index paths in section 0, in
// the order of the array. The entries get a weak reference because this object owns them, and a
// strong one back would keep both alive.
void ZKLumoraSupportListJsonDownloader::setSupportListRowObjects(RowStore& store, const std::string& key,
                                                                 const plat::Value& jsonArray) {
    RowMap rows;
    for (Json::ArrayIndex i = 0; jsonArray.isArray() && i < jsonArray.size(); ++i) {
        rows[plat::ui::IndexPath::forRow(long(i), 0)] =
            ZKLumoraSupportListObject::createWithJSONArrayDic(jsonArray[i], m_imageSendingQueue, weak_from_this());
    }
    store[key] = std::move(rows);
}

std::optional<plat::Image> ZKLumoraSupportListJsonDownloader::pictureOf(const std::optional<plat::Data>& data) {
    // Missing and empty data both mean no picture and don't reach the decoder.
    if (!data || data->empty()) {
        return std::nullopt;
    }
    return plat::decodeImage(*data);
}

// The command selects which link of the entry is used, and the same command later tells
// setObject() where the picture belongs. An unknown command leaves the address empty and ends the
// call.
void ZKLumoraSupportListJsonDownloader::downloadImage(const std::string& command,
                                                      const std::shared_ptr<ZKLumoraSupportListObject>& via) {
    if (!via) {
        return;
    }
    std::optional<std::string> address;
    if (command == kZKSupportListIconLink) {
        address = via->iconLink();
    } else if (command == kZKSupportListDisplayLink) {
        address = via->guideLink();
    }
    if (!address) {
        return;
    }
    // name.kind in the caches; none when the address's last component is not a safe file name.
    std::optional<std::pair<std::string, std::string>> local;
    // The name is split because the cache functions take name and type apart: icon.png becomes
    // icon and png, and localPath() joins them again. Without a usable name the picture is still
    // downloaded but not cached.
    if (auto fileName = ZKURLPathUtility::fileNameOfAddress(*address)) {
        local.emplace(ZKURLPathUtility::deletingPathExtension(*fileName), ZKURLPathUtility::pathExtension(*fileName));
    }
    // Captures the names by value, since the completion calls it after this method has returned.
    auto readLocal = [local] { return local ? loadFromLocal(local->first, local->second) : std::nullopt; };

    if (m_reachableResult != kReachable) {
        setObject(via, pictureOf(readLocal()), command);
        return;
    }
    auto request = plat::http::HttpClientRequest::get(*address);
    request.setAcceptedContentTypes({"text/html", "text/plain", "image/png", "image/jpeg", "image/gif"});
    request.maxResponseLength = kMaxPictureLength;
    // The completion holds the entry strongly, so the entry lives until the answer arrives, but
    // the downloader weakly, so a pending request does not keep it alive.
    plat::http::HttpClient::send(std::move(request), [weak = weak_from_this(), via, command, local,
                                                      readLocal](const plat::http::HttpResult& result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (result.ok()) {
            self->setObject(via, pictureOf(result.response.body), command);
            // The bytes are cached as received, not as a decoded image, so a later offline load
            // decodes them the same way through pictureOf().
            if (local) {
                writeToLocal(result.response.body, local->first, local->second);
            }
        } else if (!via->guideImage()) {
            self->setObject(via, pictureOf(readLocal()), command);
        }
    });
}

// Stores a picture in the entry if the entry still has the link that the command stands for. An
// empty picture is stored too and replaces the former one.
void ZKLumoraSupportListJsonDownloader::setObject(const std::shared_ptr<ZKLumoraSupportListObject>& object,
                                                  const std::optional<plat::Image>& image, const std::string& command) {
    if (!object) {
        return;
    }
    if (command == kZKSupportListIconLink && object->iconLink()) {
        object->setIconImage(image);
    } else if (command == kZKSupportListDisplayLink && object->guideLink()) {
        object->setGuideImage(image);
        // The picture is set first, because this call passes just an address and a port. Without a
        // device, or when the device has no address, the address is an empty string.
        object->sendGuideImageToAddress(m_device ? m_device->ipAddress().value_or("") : "", m_receiverWebPort);
    }
}

void ZKLumoraSupportListJsonDownloader::cancelAllQueue() {
    // The setter can install a null queue, hence the check. This stops work in the queue, not the
    // HTTP requests of this class.
    if (m_imageSendingQueue) {
        m_imageSendingQueue->cancelAll();
    }
}
