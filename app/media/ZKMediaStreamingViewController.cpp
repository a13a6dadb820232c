/*
 * Lists the playable files in the app's Documents folder and opens the player screen on the one
 * tapped, or on a movie picked from the photo library. The folder is walked again whenever the
 * screen appears, and m_mediaFiles, the result, backs the table rows. The list is filtered by the
 * generic device's formats, while a tap checks the connected receiver's own and shows a warning
 * panel if it does not take the file. A picked movie waits in m_tempFileURL while an alert asks
 * for a name; it is copied into Documents if wanted and then played either way.
 */
#include "app/media/ZKMediaStreamingViewController.h"

#include "app/media/ChromecastWarningPanel.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

constexpr double kStreamingWarningWidth = 320;
constexpr double kStreamingWarningHeight = 80;

bool streamingIsPad() {
    return plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad;
}

// Lowers the case so that "Trip.MOV" matches a list entry "mov". The unsigned char parameter
// matters: std::tolower is undefined for negative values, which a plain char can give for
// non-ASCII bytes.
std::string streamingLowerExtension(const plat::URL& file) {
    auto extension = file.pathExtension();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// A device without a list accepts nothing. The comparison is exact, so the extension must already
// be in lower case.
bool streamingListed(const std::string& extension, const std::optional<ZKPrototypeDevice::Extensions>& list) {
    return list && std::ranges::find(*list, extension) != list->end();
}

// The typed text is one file name in Documents, never a path.
std::string streamingFileName(std::string typed) {
    // A slash would name a subfolder, so "a/b" becomes "a_b". A zero byte would end the path early
    // once it is passed on as a C string.
    std::ranges::replace(typed, '/', '_');
    std::ranges::replace(typed, '\0', '_');
    return typed;
}

// Whether anything, a link included, is at the path: a copy never goes through a link.
bool streamingTaken(const std::filesystem::path& path) {
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // taken; status() would report it as not found.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// "Trip.mov" gives "Trip", "mov"; a name without a dot has an empty extension.
std::pair<std::string, std::string> streamingSplitName(const std::string& name) {
    // The last dot decides: "a.b.mov" gives "a.b" and "mov".
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

void ZKMediaStreamingViewController::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardIdentifier)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardIdentifier;
    layout.factories[kStoryboardIdentifier] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKMediaStreamingViewController>());
    };
    // The other storyboard is registered only when this factory is first asked for its screen, and
    // must be registered before it can be looked up by name.
    layout.factories[ZKStreamViewControllerBase::kIdentifier] = [] {
        ZKStreamViewControllerBase::registerStoryboard();
        return plat::ui::Storyboard::storyboardWithName(ZKStreamViewControllerBase::kIdentifier)
            ->instantiateInitialViewController();
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardIdentifier, std::move(layout));
}

// Closes a picker popover that is still open when the screen goes away, without animation because
// its owner is about to be gone.
ZKMediaStreamingViewController::~ZKMediaStreamingViewController() {
    if (m_popover && m_popover->isPopoverVisible()) {
        m_popover->dismissPopoverAnimated(false);
    }
}

void ZKMediaStreamingViewController::init() {
    ZKBaseTableViewControllerInTabbarController::init();
    navigationItem().setTitle(plat::localized("Media Streaming"));
    m_mediaFiles.clear();
    // A new screen lists videos; a music viewer has to set the flag after init(), which would
    // otherwise put it back.
    m_isMusicViewer = false;
}

void ZKMediaStreamingViewController::viewDidLoad() {
    ZKBaseTableViewControllerInTabbarController::viewDidLoad();
    // The screen owns the button item and the item keeps the block, so the block holds the screen
    // weakly. The pointer has the base type, hence the cast in the block.
    std::weak_ptr<plat::ui::ViewController> weak = weak_from_this();
    m_movieButtonItem = plat::ui::BarButtonItem::withSystemItem(
        plat::ui::BarButtonSystemItem::Camera, [weak](plat::ui::BarButtonItem&) {
            if (auto screen = std::dynamic_pointer_cast<ZKMediaStreamingViewController>(weak.lock())) {
                screen->selectMovieFile();
            }
        });
    makeWarningPanel();
    // Comes after the camera item is made, since rightItems() returns nothing until then.
    updateNavigationButtons();
}

void ZKMediaStreamingViewController::makeWarningPanel() {
    std::weak_ptr<plat::ui::ViewController> weak = weak_from_this();
    auto panel = ChromecastWarningPanel::make({0, 0, kStreamingWarningWidth, kStreamingWarningHeight}, [weak] {
        if (auto screen = std::dynamic_pointer_cast<ZKMediaStreamingViewController>(weak.lock())) {
            // The inner call is the getter for the button, the outer one the action that takes it
            // as sender.
            screen->chromecastMoreButton(screen->chromecastMoreButton());
        }
    });
    m_chromecastWarningView = panel.view;
    m_chromecastWarningLabel = panel.label;
    m_chromecastMoreButton = panel.moreButton;
}

ZKMediaStreamingViewController::Items ZKMediaStreamingViewController::rightItems() {
    if (!m_movieButtonItem) {
        return {};
    }
    return {m_movieButtonItem};
}

void ZKMediaStreamingViewController::viewWillAppear(bool animated) {
    ZKBaseTableViewControllerInTabbarController::viewWillAppear(animated);
    reloadMoviesInAppDocFolder();
}

void ZKMediaStreamingViewController::viewWillDisappear(bool animated) {
    ZKBaseTableViewControllerInTabbarController::viewWillDisappear(animated);
    removeWarningPanel();
    // Index 0 is the "Do not save" button, so leaving the screen never counts as a wish to save.
    if (m_tempFileAlertView) {
        m_tempFileAlertView->dismissWithClickedButtonIndex(0, true);
    }
}

// Listing

void ZKMediaStreamingViewController::reloadMoviesInAppDocFolder() {
    // The list is rebuilt from nothing, so files added or deleted elsewhere are picked up and none
    // is listed twice. Row numbers taken before a reload are no longer valid after it.
    m_mediaFiles.clear();
    // An entry that cannot be read is left out and the walk goes on.
    plat::DirectoryEnumerator walk(
        plat::paths::documents(),
        plat::DirectoryEnumerationSkipsHiddenFiles | plat::DirectoryEnumerationSkipsPackageDescendants,
        [](const std::filesystem::path&, std::error_code) { return true; });
    while (auto entry = walk.nextObject()) {
        auto url = plat::URL::fileURLWithPath(entry->string());
        // Uses the generic device's formats, so the list needs no connected receiver. Whether the
        // current one takes the file is checked on the tap.
        if (shouldAcceptMediaFileForLumoraDevice(url, m_isMusicViewer)) {
            m_mediaFiles.push_back(std::move(url));
        }
    }
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// Checks against the lists of the given device; without a device nothing is accepted.
bool ZKMediaStreamingViewController::shouldAcceptMediaFile(const plat::URL& file, bool isAudio,
                                                           const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (!device) {
        return false;
    }
    return streamingListed(streamingLowerExtension(file),
                           isAudio ? device->classSupportedAudioFormat() : device->classSupportedVideoFormat());
}

bool ZKMediaStreamingViewController::shouldAcceptMediaFileForLumoraDevice(const plat::URL& file, bool isAudio) {
    return streamingListed(streamingLowerExtension(file),
                           isAudio ? ZKGenericDevice::supportedAudioFormat() : ZKGenericDevice::supportedVideoFormat());
}

// Compares the last path component only, so differently written paths to one file still match. If
// two subfolders hold files of the same name, the first in list order is returned.
std::size_t ZKMediaStreamingViewController::indexOfURL(const plat::URL& url) const {
    const auto name = url.lastPathComponent();
    const auto found =
        std::ranges::find_if(m_mediaFiles, [&](const plat::URL& file) { return file.lastPathComponent() == name; });
    return found == m_mediaFiles.end() ? kNotFound : static_cast<std::size_t>(found - m_mediaFiles.begin());
}

// Table

long ZKMediaStreamingViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    return static_cast<long>(m_mediaFiles.size());
}

std::shared_ptr<plat::ui::TableViewCell> ZKMediaStreamingViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    if (path.row >= 0 && path.row < static_cast<long>(m_mediaFiles.size())) {
        cell->textLabel()->setText(m_mediaFiles[static_cast<std::size_t>(path.row)].lastPathComponent());
    }
    return cell;
}

void ZKMediaStreamingViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    plat::ui::TableView& tableView, plat::ui::TableViewCellEditingStyle style, const plat::ui::IndexPath& path) {
    if (style != plat::ui::TableViewCellEditingStyle::Delete || path.row < 0 ||
        path.row >= static_cast<long>(m_mediaFiles.size())) {
        return;
    }
    const auto index = static_cast<std::size_t>(path.row);
    std::error_code ignored;
    std::filesystem::remove(m_mediaFiles[index].path(), ignored);
    // The entry leaves m_mediaFiles before the table is told, because the table asks for the row
    // count while deleting and it must already be one lower. A failed removal from disk is not
    // reported; the file is then listed again at the next reload.
    m_mediaFiles.erase(m_mediaFiles.begin() + static_cast<std::ptrdiff_t>(index));
    tableView.deleteRowsAtIndexPaths({path}, plat::ui::TableViewRowAnimation::Fade);
}

void ZKMediaStreamingViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                      const plat::ui::IndexPath& path) {
    // Takes away the warning from an earlier tap before this one is judged, so it never stays
    // beside a file that plays.
    removeWarningPanel();
    if (path.row < 0 || path.row >= static_cast<long>(m_mediaFiles.size())) {
        return;
    }
    const auto url = m_mediaFiles[static_cast<std::size_t>(path.row)];
    const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    // Without a transmitter or a connected device the tap does nothing, and no player is opened.
    const auto device = transmitter ? transmitter->connectedDevice() : nullptr;
    if (!device) {
        return;
    }
    // A listed file can still be refused here, because the list was filtered by the generic
    // formats and not by this receiver's.
    if (!shouldAcceptMediaFile(url, m_isMusicViewer, device)) {
        showWarningPanel();
        return;
    }
    // The nib must be registered before the player loads its view. The item, the delegate and the
    // start image are likewise set before presenting, as loading the view may already use them.
    ZKMediaPlayerViewController::registerNib();
    auto player = plat::ui::create<ZKMediaPlayerViewController>();
    player->setIsMusicFile(m_isMusicViewer);
    player->setDelegate(std::dynamic_pointer_cast<ZKMediaPlayerViewControllerDelegate>(shared_from_this()));
    player->setMediaURL(url);
    player->setStartImage(startImage());
    auto navigation = plat::ui::NavigationController::create(player);
    navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(plat::ui::ModalTransitionStyle::CrossDissolve);
    presentViewController(navigation, true);
}

// Warning panel

void ZKMediaStreamingViewController::showWarningPanel() {
    const auto table = tableView();
    const auto container = table->superview();
    if (!m_chromecastWarningView || !container) {
        return;
    }
    const auto tableBounds = table->bounds();
    const auto panelBounds = m_chromecastWarningView->bounds();
    // The panel is centred across the table with its lower edge kWarningBottomMargin above the
    // table's end: for a table 480 high and a panel 80 high, the centre is at 440 minus the
    // margin. It goes into the table's superview, so it does not scroll with the rows; the numbers
    // fit as long as the table starts at the superview's origin.
    m_chromecastWarningView->setCenter(
        {tableBounds.size.width / 2, tableBounds.size.height - kWarningBottomMargin - panelBounds.size.height / 2});
    container->addSubview(m_chromecastWarningView);
}

void ZKMediaStreamingViewController::removeWarningPanel() {
    if (m_chromecastWarningView) {
        m_chromecastWarningView->removeFromSuperview();
    }
}

void ZKMediaStreamingViewController::chromecastMoreButton(const std::shared_ptr<plat::ui::Button>&) {
    removeWarningPanel();
    ZKStreamViewControllerBase::pushChromecastComparisonPage(*this);
}

void ZKMediaStreamingViewController::stopPlaying() {
    // There may be no sender in session, and then there is nothing to stop.
    if (auto sender = ZKDPFImageSender::currentSessionSender()) {
        sender->stopMediaStreaming();
    }
}

// Picking a movie

void ZKMediaStreamingViewController::selectMovieFile() {
    auto self = shared_from_this();
    startMediaBrowserFromViewController(self, std::dynamic_pointer_cast<plat::ui::ImagePickerControllerDelegate>(self));
}

// Opens the photo library for movies: as a modal screen on the phone, in a popover at the camera
// item on the pad. Returns false if the library is unavailable or an argument is null; true also
// covers the tap that closes an open popover.
bool ZKMediaStreamingViewController::startMediaBrowserFromViewController(
    const std::shared_ptr<plat::ui::ViewController>& presenter,
    const std::shared_ptr<plat::ui::ImagePickerControllerDelegate>& delegate) {
    using plat::ui::ImagePickerController;
    if (!ImagePickerController::isSourceTypeAvailable(plat::ui::ImagePickerControllerSourceType::PhotoLibrary) ||
        !presenter || !delegate) {
        return false;
    }
    auto picker = ImagePickerController::create();
    picker->setSourceType(plat::ui::ImagePickerControllerSourceType::PhotoLibrary);
    picker->setMediaTypes({plat::ui::kUTTypeMovie});
    picker->setAllowsEditing(false);
    picker->setVideoQuality(plat::ui::ImagePickerControllerQualityType::TypeIFrame1280x720);
    picker->setDelegate(delegate);
    if (!streamingIsPad()) {
        presenter->presentViewController(picker, true);
        return true;
    }
    // A second tap on the camera item closes the open picker.
    if (m_popover) {
        m_popover->dismissPopoverAnimated(true);
        m_popover.reset();
        return true;
    }
    // A set m_popover means the picker is open. It is therefore reset wherever the popover closes:
    // above, in closePicker() and in popoverControllerDidDismissPopover(). Left set, it would make
    // the next tap close a picker that is no longer there.
    m_popover = plat::ui::PopoverController::create(picker);
    m_popover->setDelegate(std::dynamic_pointer_cast<plat::ui::PopoverControllerDelegate>(shared_from_this()));
    m_popover->presentPopoverFromBarButtonItem(m_movieButtonItem, plat::ui::PopoverArrowDirectionUp, true);
    return true;
}

// Undoes the presentation made in startMediaBrowserFromViewController(), so both must choose
// between popover and modal screen by the same idiom check.
void ZKMediaStreamingViewController::closePicker(plat::ui::ImagePickerController& picker) {
    if (streamingIsPad()) {
        if (m_popover) {
            m_popover->dismissPopoverAnimated(true);
            m_popover.reset();
        }
        return;
    }
    if (auto presenter = picker.presentingViewController()) {
        presenter->dismissViewControllerAnimated(true);
    }
}

void ZKMediaStreamingViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    plat::ui::ImagePickerController& picker, const plat::ui::PickedMedia& info) {
    // The picker is closed before the alert is shown. The URL is stored first too, as the alert's
    // answer arrives later and reads it from m_tempFileURL.
    closePicker(picker);
    m_tempFileURL = info.mediaURL;
    m_tempFileAlertView = plat::ui::AlertView::create(
        plat::localized(
            "Enter the file name so that you can save this movie file to App Document Folder to play it again later"),
        "", std::dynamic_pointer_cast<plat::ui::AlertViewDelegate>(shared_from_this()), plat::localized("Do not save"),
        {plat::localized("Save")});
    // The style gives the alert the text field that alertViewClickedButtonAtIndex() reads at index
    // 0.
    m_tempFileAlertView->setAlertViewStyle(plat::ui::AlertViewStyle::PlainTextInput);
    m_tempFileAlertView->show();
}

void ZKMediaStreamingViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
    closePicker(picker);
}

void ZKMediaStreamingViewController::popoverControllerDidDismissPopover(plat::ui::PopoverController&) {
    m_popover.reset();
}

// The name alert

void ZKMediaStreamingViewController::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) {
    // Only the name alert is handled; an answer from another alert that has this screen as its
    // delegate changes nothing.
    if (&alertView != m_tempFileAlertView.get()) {
        return;
    }
    // Index 1 is "Save", the first button after the cancel button at 0.
    if (buttonIndex == 1 && m_tempFileURL) {
        const auto field = alertView.textFieldAtIndex(0);
        // A failed copy leaves the player on the picked movie.
        if (auto saved = saveTempFile(field ? field->text() : std::string())) {
            m_tempFileURL = saved;
        }
    }
    // The movie plays whether it was saved or not. The URL is dropped only afterwards, because the
    // player takes its copy from m_tempFileURL in this call.
    presentCameraRollPlayer();
    m_tempFileURL.reset();
}

// Copies the picked movie into Documents under a free name and selects its row. m_tempFileURL must
// be set. Returns the new file's URL, or nothing if the copy failed.
std::optional<plat::URL> ZKMediaStreamingViewController::saveTempFile(const std::string& typedName) {
    const auto documents = plat::paths::documents();
    const auto extension = m_tempFileURL->pathExtension();
    // The picked file's extension is added to whatever was typed: "Trip" gives "Trip.mov", and
    // "Trip.mov" gives "Trip.mov.mov".
    std::string name = (typedName.empty() ? kDefaultName : streamingFileName(typedName)) + "." + extension;
    for (int counter = 1; streamingTaken(documents / name); ++counter) {
        auto [base, currentExtension] = streamingSplitName(name);
        // Cutting at the first dash drops the number of the round before, so a taken "Trip.mov" is
        // followed by "Trip-1.mov" and "Trip-2.mov", not by "Trip-1-2.mov".
        base = base.substr(0, base.find('-'));
        name = base + "-" + std::to_string(counter) + "." + currentExtension;
    }
    const auto target = plat::URL::fileURLWithPath((documents / name).string());
    std::error_code error;
    // Without options copy_file fails if the target exists, so a file that appears after the name
    // check is not overwritten.
    std::filesystem::copy_file(m_tempFileURL->path(), target.path(), error);
    if (error) {
        Zorkon::showError(plat::Error{"NSCocoaErrorDomain", error.value(), error.message(), {}});
    }
    // The list has to be read again before the new file can have a row. There may still be none,
    // for instance when its extension is not among the listed formats, and then nothing is
    // selected.
    reloadMoviesInAppDocFolder();
    const auto row = indexOfURL(target);
    if (row != kNotFound) {
        tableView()->selectRowAtIndexPath(plat::ui::IndexPath::forRow(static_cast<long>(row), 0), true,
                                          plat::ui::TableViewScrollPosition::Middle);
    }
    return error ? std::nullopt : std::optional(target);
}

void ZKMediaStreamingViewController::presentCameraRollPlayer() {
    ZKMediaPlayerViewController::registerNib();
    auto player = plat::ui::create<ZKMediaPlayerViewController>();
    player->setDelegate(std::dynamic_pointer_cast<ZKMediaPlayerViewControllerDelegate>(shared_from_this()));
    // The picked file's own name says little to the user, so a fixed title is shown, even after
    // saving.
    player->setDisplayFileName(kCameraRollTitle);
    player->setMediaURL(m_tempFileURL);
    player->setStartImage(startImage());
    auto navigation = plat::ui::NavigationController::create(player);
    if (streamingIsPad()) {
        navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
        presentViewController(navigation, true);
        return;
    }
    navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    std::weak_ptr<plat::ui::ViewController> weak = weak_from_this();
    // The block owns the navigation controller, and with it the player, until the delay is over;
    // the screen is held weakly, and if it is gone nothing is presented. The caller resets
    // m_tempFileURL before the block runs, so the player must have been given the URL above.
    plat::DispatchQueue::main().after(kPhonePlayerDelay, [weak, navigation] {
        if (auto screen = weak.lock()) {
            screen->presentViewController(navigation, true);
        }
    });
}

void ZKMediaStreamingViewController::mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController&) {
    // The player does not close itself on Done; this screen presented it and takes it down.
    dismissViewControllerAnimated(true);
}
