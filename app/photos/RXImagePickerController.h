#pragma once
// The album picker over the assets library: a navigation stack of the album list and one album's
// thumbnail grid. From creation to release it listens to the tap, cancel and album notifications
// (from any sender); on a tap or a cancel it closes itself, then tells its delegate.

#include "app/photos/RXImagePickerControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <optional>
#include <vector>

class RXImagePickerController : public plat::ui::NavigationController {
public:
    static std::shared_ptr<RXImagePickerController> create();
    ~RXImagePickerController() override;

    void init() override;
    // Pushes the album list, without animation.
    void viewDidLoad() override;

    std::shared_ptr<RXImagePickerControllerDelegate> pickerDelegate() const { return m_pickerDelegate.lock(); }
    void setPickerDelegate(std::weak_ptr<RXImagePickerControllerDelegate> delegate) {
        m_pickerDelegate = std::move(delegate);
    }
    // The photos of the album last shown in the grid, and its URL.
    const std::vector<plat::media::PhotoAsset>& assets() const { return m_assets; }
    void setAssets(std::vector<plat::media::PhotoAsset> assets) { m_assets = std::move(assets); }
    const std::optional<plat::URL>& assetGroupURL() const { return m_assetGroupURL; }
    void setAssetGroupURL(std::optional<plat::URL> url) { m_assetGroupURL = std::move(url); }

private:
    void thumbnailDidTapped(const plat::Notification& notification);
    void albumListDidCancel();

    std::weak_ptr<RXImagePickerControllerDelegate> m_pickerDelegate;
    std::vector<plat::media::PhotoAsset> m_assets;
    std::optional<plat::URL> m_assetGroupURL;
};
