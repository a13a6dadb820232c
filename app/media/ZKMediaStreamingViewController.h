#pragma once
// The "Media Streaming" feature screen: the media files of the Documents folder that a dongle can
// play (sub-folders entered, hidden files and package contents left out), videos or, as a music
// viewer, audio. A tap opens the media player on the file when the connected receiver plays its
// format, else a panel pointing to the page that compares the receivers. The camera item picks a
// movie from the photo library; the user may save it into Documents under a typed name (one file
// name, numbered on a clash), and it is played either way.

#include "app/media/ZKMediaPlayerViewControllerDelegate.h"
#include "app/shell/ZKBaseTableViewControllerInTabbarController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PopoverController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKPrototypeDevice;

namespace plat::ui {
class AlertView;
class BarButtonItem;
class Button;
class Label;
class View;
}  // namespace plat::ui

class ZKMediaStreamingViewController : public ZKBaseTableViewControllerInTabbarController,
                                       public plat::ui::PopoverControllerDelegate,
                                       public plat::ui::ImagePickerControllerDelegate,
                                       public plat::ui::AlertViewDelegate,
                                       public ZKMediaPlayerViewControllerDelegate {
public:
    inline static const std::string kStoryboardIdentifier = "mediaStreamingViewController";
    inline static const std::string kCellIdentifier = "Cell";
    inline static const std::string kCameraRollTitle = "CemeraRoll Movie";
    inline static const std::string kDefaultName = "DefaultName";
    static constexpr double kPhonePlayerDelay = 1.0;
    static constexpr double kWarningBottomMargin = 50;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // Registers the storyboard "mediaStreamingViewController" (with the browser its "More" opens)
    // unless it is registered already.
    static void registerStoryboard();

    ~ZKMediaStreamingViewController() override;
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool conformsToViewControllerBaseCapability() const override { return true; }
    Items rightItems() override;

    bool isMusicViewer() const { return m_isMusicViewer; }
    void setIsMusicViewer(bool isMusicViewer) { m_isMusicViewer = isMusicViewer; }
    const std::vector<plat::URL>& mediaFiles() const { return m_mediaFiles; }
    const std::shared_ptr<plat::ui::BarButtonItem>& movieButtonItem() const { return m_movieButtonItem; }
    const std::shared_ptr<plat::ui::PopoverController>& popover() const { return m_popover; }
    const std::optional<plat::URL>& tempFileURL() const { return m_tempFileURL; }
    const std::shared_ptr<plat::ui::AlertView>& tempFileAlertView() const { return m_tempFileAlertView; }
    const std::shared_ptr<plat::ui::View>& chromecastWarningView() const { return m_chromecastWarningView; }
    std::shared_ptr<plat::ui::Label> chromecastWarningLabel() const { return m_chromecastWarningLabel.lock(); }
    std::shared_ptr<plat::ui::Button> chromecastMoreButton() const { return m_chromecastMoreButton.lock(); }

    void reloadMoviesInAppDocFolder();
    static bool shouldAcceptMediaFile(const plat::URL& file, bool isAudio,
                                      const std::shared_ptr<ZKPrototypeDevice>& device);
    static bool shouldAcceptMediaFileForLumoraDevice(const plat::URL& file, bool isAudio);
    // The index of the first file with the URL's name; kNotFound when none.
    std::size_t indexOfURL(const plat::URL& url) const;

    // Actions.
    void selectMovieFile();
    bool startMediaBrowserFromViewController(const std::shared_ptr<plat::ui::ViewController>& presenter,
                                             const std::shared_ptr<plat::ui::ImagePickerControllerDelegate>& delegate);
    void chromecastMoreButton(const std::shared_ptr<plat::ui::Button>& sender);
    void stopPlaying();

    // Table
    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(plat::ui::TableView& tableView,
                                                      plat::ui::TableViewCellEditingStyle style,
                                                      const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;

    // Picker, popover, name alert and player
    void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                            const plat::ui::PickedMedia& info) override;
    void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;
    void popoverControllerDidDismissPopover(plat::ui::PopoverController& popoverController) override;
    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) override;
    void mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) override;

private:
    void makeWarningPanel();
    void showWarningPanel();
    void removeWarningPanel();
    void closePicker(plat::ui::ImagePickerController& picker);
    // Copies the picked movie into Documents under the typed name; the copy's URL, or nothing when
    // the copy failed (the error is shown).
    std::optional<plat::URL> saveTempFile(const std::string& typedName);
    void presentCameraRollPlayer();

    bool m_isMusicViewer = false;
    std::vector<plat::URL> m_mediaFiles;
    std::shared_ptr<plat::ui::BarButtonItem> m_movieButtonItem;
    std::shared_ptr<plat::ui::PopoverController> m_popover;
    std::optional<plat::URL> m_tempFileURL;
    std::shared_ptr<plat::ui::AlertView> m_tempFileAlertView;
    std::shared_ptr<plat::ui::View> m_chromecastWarningView;
    std::weak_ptr<plat::ui::Label> m_chromecastWarningLabel;
    std::weak_ptr<plat::ui::Button> m_chromecastMoreButton;
};
