#pragma once
// One app of a supported-app list: name, version, store page, icon and guide picture. Made in two
// steps (create, then the links) so that the icon download starts with the delegate in place.
// The entry holds its table weakly; an icon that arrives while its row has a cell is put into the
// cell's picture (tag 110) on the main queue, and a row off screen is left alone.
//
// A tap makes the entry upload its guide picture to the receiver's "/cgi-bin/upload.cgi" and then
// open its store page, which only http and https links do.

#include "app/cloud/ZKLumoraSupportListObjectDelegate.h"
#include "platform/core/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class TableView;
}

class ZKLumoraSupportListObject : public std::enable_shared_from_this<ZKLumoraSupportListObject> {
public:
    static constexpr int kIconViewTag = 110;
    static constexpr float kGuideCompression = 0.7f;
    static constexpr uint16_t kReceiverWebPort = 80;
    inline static const std::string kGuideFileName = "helpview.jpg";

    static std::shared_ptr<ZKLumoraSupportListObject> create();
    // Reads "package_name", "version", "store_link", "icon_link" (starting the icon download)
    // and "display_link"; members that are not texts are left out.
    static std::shared_ptr<ZKLumoraSupportListObject> createWithJSONArrayDic(
        const plat::Value& dictionary, std::shared_ptr<plat::OperationQueue> operationQueue,
        std::weak_ptr<ZKLumoraSupportListObjectDelegate> delegate);
    static std::shared_ptr<ZKLumoraSupportListObject> createWithJSONArrayDic(
        const plat::Value& dictionary, std::shared_ptr<plat::OperationQueue> operationQueue,
        std::weak_ptr<plat::ui::TableView> tableView, std::optional<plat::ui::IndexPath> indexPath,
        std::weak_ptr<ZKLumoraSupportListObjectDelegate> delegate);

    const std::shared_ptr<plat::OperationQueue>& operationQueue() const { return m_operationQueue; }
    void setOperationQueue(std::shared_ptr<plat::OperationQueue> queue) { m_operationQueue = std::move(queue); }
    std::shared_ptr<plat::ui::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(std::weak_ptr<plat::ui::TableView> tableView) { m_tableView = std::move(tableView); }
    const std::optional<plat::ui::IndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(std::optional<plat::ui::IndexPath> path) { m_indexPath = path; }
    void setTableView(std::weak_ptr<plat::ui::TableView> tableView, const plat::ui::IndexPath& atIndexPath);
    std::shared_ptr<ZKLumoraSupportListObjectDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKLumoraSupportListObjectDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::optional<std::string>& iconLink() const { return m_iconLink; }
    // A new, different address is kept and its download asked for; none keeps the old one.
    void setIconLink(const std::optional<std::string>& link);
    const std::optional<plat::Image>& iconImage() const { return m_iconImage; }
    void setIconImage(const std::optional<plat::Image>& image);
    const std::optional<std::string>& guideLink() const { return m_guideLink; }
    void setGuideLink(const std::optional<std::string>& link);
    const std::optional<plat::Image>& guideImage() const { return m_guideImage; }
    void setGuideImage(const std::optional<plat::Image>& image);
    const std::optional<std::string>& appName() const { return m_appName; }
    void setAppName(std::optional<std::string> name) { m_appName = std::move(name); }
    const std::optional<std::string>& appVersion() const { return m_appVersion; }
    void setAppVersion(std::optional<std::string> version) { m_appVersion = std::move(version); }
    const std::optional<std::string>& itunesLink() const { return m_itunesLink; }
    void setItunesLink(std::optional<std::string> link) { m_itunesLink = std::move(link); }

    void downloadAndSendGuideImage();
    // Uploads the guide picture (when there is one) to the receiver's web server, then opens the
    // store page.
    void sendGuideImageToAddress(const std::string& address, uint16_t port = kReceiverWebPort);
    // Opens the store page on the handset, when there is one and it is http or https.
    void openStorePage() const;

private:
    ZKLumoraSupportListObject() = default;
    void readDictionary(const plat::Value& dictionary);
    void showIconInRow();

    std::shared_ptr<plat::OperationQueue> m_operationQueue;
    std::weak_ptr<plat::ui::TableView> m_tableView;
    std::optional<plat::ui::IndexPath> m_indexPath;
    std::weak_ptr<ZKLumoraSupportListObjectDelegate> m_delegate;
    std::optional<std::string> m_iconLink;
    std::optional<plat::Image> m_iconImage;
    std::optional<std::string> m_guideLink;
    std::optional<plat::Image> m_guideImage;
    std::optional<std::string> m_appName;
    std::optional<std::string> m_appVersion;
    std::optional<std::string> m_itunesLink;
};
