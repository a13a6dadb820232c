/*
 * Ties the picker's screens to its delegate through notifications. The thumbnail grid hands over
 * its photos with setAssets and announces the album's URL by notification; a later tap is looked
 * up in those photos to get its position. Taps and cancels both close the picker first and then
 * reach the delegate, if it is still alive and says it wants the call.
 */
#include "app/photos/RXImagePickerController.h"

#include "app/photos/RXAlbumListViewController.h"
#include "platform/ui/Create.h"

#include <algorithm>

namespace {
constexpr plat::ui::Size kRXImagePickerPreferredSize{320, 480};
}

std::shared_ptr<RXImagePickerController> RXImagePickerController::create() {
    return plat::ui::create<RXImagePickerController>();
}

void RXImagePickerController::init() {
    NavigationController::init();
    setPreferredContentSize(kRXImagePickerPreferredSize);
    auto& center = plat::NotificationCenter::defaultCenter();
    // The handlers hold the picker weakly, so being registered with the shared center does not
    // keep it alive.
    std::weak_ptr<RXImagePickerController> weak = std::static_pointer_cast<RXImagePickerController>(shared_from_this());
    center.addObserver(weak, kRXThumbnailImageViewDidsingleTappedNotification, nullptr,
                       [weak](const plat::Notification& notification) {
                           if (auto self = weak.lock()) {
                               self->thumbnailDidTapped(notification);
                           }
                       });
    center.addObserver(weak, kRXAlbumListDidCancelNotification, nullptr, [weak](const plat::Notification&) {
        if (auto self = weak.lock()) {
            self->albumListDidCancel();
        }
    });
    center.addObserver(weak, kRXThumbnailGridViewControllerAssetGroupDidChangeNotification, nullptr,
                       [weak](const plat::Notification& notification) {
                           auto self = weak.lock();
                           if (self && notification.object) {
                               // Copies the URL at once: the grid posts a pointer to a local
                               // variable, which is gone after the post.
                               self->m_assetGroupURL = *static_cast<const plat::URL*>(notification.object);
                           }
                       });
}

RXImagePickerController::~RXImagePickerController() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void RXImagePickerController::viewDidLoad() {
    NavigationController::viewDidLoad();
    pushViewController(RXAlbumListViewController::create(), false);
}

void RXImagePickerController::thumbnailDidTapped(const plat::Notification& notification) {
    // Closes before any check, so a tap ends the picker even when there turns out to be nothing to
    // report.
    dismissViewControllerAnimated(true);
    auto delegate = pickerDelegate();
    if (!delegate || !delegate->respondsToRXImagePickerDidSelectAssets()) {
        return;
    }
    // The asset comes from the user info; the object is only tested for presence, as its type
    // depends on the sender.
    auto tapped = RXTappedAsset(notification.userInfo);
    if (!notification.object || !tapped) {
        return;
    }
    // Photos are matched by identifier, not by address, because the notification carries a copy.
    // The position counts from 0: a tap on the third photo reports 2.
    auto found = std::find_if(m_assets.begin(), m_assets.end(), [&](const plat::media::PhotoAsset& asset) {
        return asset.localIdentifier == tapped->localIdentifier;
    });
    // A photo of another album has no position here: nothing to report.
    if (found != m_assets.end()) {
        delegate->RXImagePickerDidSelectAssets(m_assets, static_cast<long>(found - m_assets.begin()), m_assetGroupURL);
    }
}

void RXImagePickerController::albumListDidCancel() {
    dismissViewControllerAnimated(true);
    auto delegate = pickerDelegate();
    if (delegate && delegate->respondsToRXImagePickerDidCancel()) {
        delegate->RXImagePickerDidCancel();
    }
}
