#pragma once
// Loads the connected receiver's two supported-app lists, "DLNA" and "LumoAir": from the cloud
// when it is reachable (reachableResult 2), otherwise from the copy cached in the application
// support folder, else from the copy shipped in the bundle's "JsonSupportingFiles". From each list
// it takes the member whose firmware version is the highest not above the receiver's `srcvers`
// (any member when the receiver has none) and makes one entry per row. It also serves the
// entries' icons and guide pictures under the same cloud-or-cache rule.
//
// Main thread only; the HTTP client's completions arrive on the main queue. Answers are bounded:
// lists to 1 MiB, pictures to 8 MiB. Cached pictures are named by the last component of their
// address, and a name that could leave the folder is neither read nor written.

#include "app/cloud/ZKLumoraSupportListObject.h"
#include "app/cloud/ZKLumoraSupportListObjectDelegate.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/OperationQueue.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class View;
}

inline const std::string kZKSupportListDLNA = "DLNA";
inline const std::string kZKSupportListLumoAir = "LumoAir";

class ZKLumoraSupportListJsonDownloader : public ZKLumoraSupportListObjectDelegate,
                                          public std::enable_shared_from_this<ZKLumoraSupportListJsonDownloader> {
public:
    using RowMap = std::map<plat::ui::IndexPath, std::shared_ptr<ZKLumoraSupportListObject>>;
    using RowStore = std::map<std::string, RowMap>;

    static constexpr int32_t kReachable = 2;
    static constexpr uint64_t kMaxListLength = 1ull << 20;
    static constexpr uint64_t kMaxPictureLength = 8ull << 20;
    inline static const std::string kListType = "list";
    inline static const std::string kShippedFolder = "JsonSupportingFiles";

    static std::shared_ptr<ZKLumoraSupportListJsonDownloader> create();
    static std::shared_ptr<ZKLumoraSupportListJsonDownloader> create(std::shared_ptr<ZKPrototypeDevice> device,
                                                                     std::weak_ptr<plat::ui::View> mainView);
    ~ZKLumoraSupportListJsonDownloader() override;

    // "iOSDMR" for "DLNA", "iOSAir" for "LumoAir", nothing for any other name.
    static std::optional<std::string> jsonDictionKeyFileName(const std::string& listName);
    // The cached <name>.<type>, else the shipped one, else nothing.
    static std::optional<plat::Data> loadFromLocal(const std::string& name, const std::string& type);
    static void writeToLocal(const plat::Data& data, const std::string& name, const std::string& type);
    // The leading decimal number of a text with an optional sign, 0 without one, saturated to 32 bits.
    static int32_t integerValue(const std::string& text);

    // Empties both maps, then loads "DLNA" and "LumoAir" without waiting between them.
    void loadJSONSupportListsDlnaURL(const std::optional<plat::URL>& dlnaURL,
                                     const std::optional<plat::URL>& lumoAirURL);
    void loadJSONSupportListFromURL(const std::optional<plat::URL>& url, const std::string& listName);
    // Chooses the list's member for the receiver and builds its rows; false when none qualifies.
    bool validateAndSetupJSONRowObjectsVersion(const std::shared_ptr<ZKPrototypeDevice>& device,
                                               const std::string& listName);
    void setSupportListRowObjects(RowStore& store, const std::string& key, const plat::Value& jsonArray);

    bool respondsToDownloadImage() const override { return true; }
    void downloadImage(const std::string& command, const std::shared_ptr<ZKLumoraSupportListObject>& via) override;
    void setObject(const std::shared_ptr<ZKLumoraSupportListObject>& object, const std::optional<plat::Image>& image,
                   const std::string& command);
    void cancelAllQueue();

    const std::shared_ptr<ZKPrototypeDevice>& device() const { return m_device; }
    void setDevice(std::shared_ptr<ZKPrototypeDevice> device) { m_device = std::move(device); }
    std::shared_ptr<plat::ui::View> mainView() const { return m_mainView.lock(); }
    void setMainView(std::weak_ptr<plat::ui::View> view) { m_mainView = std::move(view); }
    int32_t reachableResult() const { return m_reachableResult; }
    void setReachableResult(int32_t result) { m_reachableResult = result; }
    const std::shared_ptr<plat::OperationQueue>& imageSendingQueue() const { return m_imageSendingQueue; }
    void setImageSendingQueue(std::shared_ptr<plat::OperationQueue> queue) { m_imageSendingQueue = std::move(queue); }
    const std::map<std::string, plat::Value>& rawJSONSupportLists() const { return m_rawJSONSupportLists; }
    void setRawJSONSupportLists(std::map<std::string, plat::Value> lists) { m_rawJSONSupportLists = std::move(lists); }
    const RowStore& supportListRowObjects() const { return m_supportListRowObjects; }
    void setSupportListRowObjects(RowStore rows) { m_supportListRowObjects = std::move(rows); }
    // The port of the receiver's web server that guide pictures are uploaded to.
    uint16_t receiverWebPort() const { return m_receiverWebPort; }
    void setReceiverWebPort(uint16_t port) { m_receiverWebPort = port; }

private:
    ZKLumoraSupportListJsonDownloader(std::shared_ptr<ZKPrototypeDevice> device,
                                      std::weak_ptr<plat::ui::View> mainView);
    void didLoadList(const std::string& listName, const std::optional<plat::Value>& document);
    // The cached list, else the shipped one; a copy that does not parse counts as missing.
    static std::optional<plat::Value> loadLocalList(const std::string& fileName);
    static std::optional<plat::Image> pictureOf(const std::optional<plat::Data>& data);

    std::shared_ptr<ZKPrototypeDevice> m_device;
    std::weak_ptr<plat::ui::View> m_mainView;
    int32_t m_reachableResult = kReachable;
    std::shared_ptr<plat::OperationQueue> m_imageSendingQueue = std::make_shared<plat::OperationQueue>();
    std::map<std::string, plat::Value> m_rawJSONSupportLists;
    RowStore m_supportListRowObjects;
    uint16_t m_receiverWebPort = ZKLumoraSupportListObject::kReceiverWebPort;
};
