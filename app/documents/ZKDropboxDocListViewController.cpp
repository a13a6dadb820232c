/*
 * Shows the files of a linked Dropbox account by kind, keeps copies and thumbnails in local trees
 * that mirror the remote folders, and opens a tapped file. The account info comes first, since the
 * user id names those trees; its arrival starts the root listing, and listed folders are then
 * asked for in turn until no awaited folder is left. Files go into one list per section, which the
 * table reads directly. A revision recorded per path decides whether a tap opens the copy on disk
 * or downloads it again. Requests and downloads answer through the delegate methods, on which the
 * order of these steps rests.
 */
#include "app/documents/ZKDropboxDocListViewController.h"

#include "app/documents/ZKDocumentViewerOpening.h"
#include "app/documents/ZKDropboxFileDownloader.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/DiscoveryNotices.h"
#include "app/receivers/ZKStringUtility.h"
#include "app/receivers/Zorkon.h"
#include "app/shell/UnreadableFileNote.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/services/DropboxSession.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using DropboxSession = plat::services::DropboxSession;

constexpr double kDropboxDetailFontSize = 14;  // the system font size

// One path component that names a place of its own: not empty, ".", ".." or holding "/" or NUL.
bool isPlainDropboxComponent(const std::string& component) {
    // The length 2 is passed because a string made from the literal alone would end at the NUL and
    // hold just the slash.
    return !component.empty() && component != "." && component != ".." &&
           component.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// The root joined with an absolute Dropbox path, when every component is plain and the result,
// links resolved, stays under the root.
std::optional<fs::path> dropboxPathUnder(const fs::path& root, const std::string& dropboxPath) {
    // A path without the leading slash is refused, since the walk starts at index 1 and would lose
    // its first character.
    if (dropboxPath.empty() || dropboxPath[0] != '/') {
        return std::nullopt;
    }
    fs::path joined = root;
    size_t start = 1;
    // The bound includes size() so that a trailing slash gives one last, empty component, which is
    // refused: "/a/" yields "a" and then "" at start 3. The bare "/" fails the same way at start
    // 1.
    while (start <= dropboxPath.size()) {
        size_t slash = dropboxPath.find('/', start);
        std::string component =
            dropboxPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!isPlainDropboxComponent(component)) {
            return std::nullopt;
        }
        joined /= component;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    // weakly_canonical follows links in the part of the path that exists and normalises the rest,
    // so a file not yet downloaded can be checked too. If the root fails to resolve, the second
    // call is skipped and the error is still set for the test below.
    std::error_code error;
    const auto resolvedRoot = fs::weakly_canonical(root, error);
    const auto resolved = error ? fs::path() : fs::weakly_canonical(joined, error);
    if (error) {
        return std::nullopt;
    }
    // A target outside the root gives a relative path that starts with "..": for the root /m/u and
    // a link leading to /m/x it is ../x, which is refused. An empty result means that no relation
    // could be formed.
    const auto rel = resolved.lexically_relative(resolvedRoot);
    if (rel.empty() || *rel.begin() == "..") {
        return std::nullopt;
    }
    return joined;
}

// The user id becomes a folder name, so it has to pass the same test as a path component. Without
// an account there is no root, and callers take the empty result to mean there is nowhere to read
// or write.
std::optional<fs::path> dropboxRootFor(const fs::path& base,
                                       const std::optional<plat::services::DropboxAccountInfo>& account) {
    if (!account || !isPlainDropboxComponent(account->userId)) {
        return std::nullopt;
    }
    return base / ZKDropboxDocListViewController::kMirrorFolderName / account->userId;
}

// A folder that already exists is no error for create_directories, so this can be called again for
// each listing. A real failure is dropped here.
void createDropboxFolder(const std::optional<fs::path>& folder) {
    if (folder) {
        std::error_code ignored;
        fs::create_directories(*folder, ignored);
    }
}

// A path that is not there counts as success. symlink_status looks at the entry itself, so a link
// whose target is gone is still found, and remove_all deletes a link without following it.
bool removeDropboxTree(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) {
        return true;
    }
    fs::remove_all(path, error);
    if (error) {
        Zorkon::showError(plat::Error{"NSCocoaErrorDomain", error.value(), error.message(), {}});
        return false;
    }
    return true;
}

bool playableDropboxScheme(const plat::URL& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

const std::array<ZKDropboxDocListViewController::SectionLook, ZKDropboxDocListViewController::kSectionCount>&
ZKDropboxDocListViewController::sectionLooks() {
    // The document list's kinds and images, then the videos.
    static const std::array<SectionLook, kSectionCount> looks = [] {
        std::array<SectionLook, kSectionCount> made{};
        const auto& documentLooks = ZKDocListViewController::sectionLooks();
        // The copied looks fill the front of the array in their own order, which has to agree with
        // the section numbers handleFile assigns. std::copy writes without a bound, so that list
        // may not be longer than kSectionCount.
        std::copy(documentLooks.begin(), documentLooks.end(), made.begin());
        made[kVideoSection] = {"Video", "Placeholder"};
        return made;
    }();
    return looks;
}

void ZKDropboxDocListViewController::registerStoryboard() {
    ZKLumoraEntryStoryboards::registerSingleScreen(kStoryboardIdentifier, [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKDropboxDocListViewController>());
    });
}

// Needs a shared_ptr to own the object already: inside a constructor weak_from_this is empty, and
// the handlers set up here would then find no controller.
void ZKDropboxDocListViewController::init() {
    ZKBaseTableViewControllerInTabbarController::init();
    navigationItem().setTitle(plat::localized("Dropbox"));
    if (!m_settingButtonItem) {
        // The controller owns the button and the button owns its handler, so a strong pointer in
        // the handler would close a cycle and keep the controller alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_settingButtonItem = plat::ui::BarButtonItem::withImage(
            plat::ui::imageNamed("Setting-Gear"), plat::ui::BarButtonItemStyle::Plain,
            [weak](plat::ui::BarButtonItem&) {
                if (auto self = std::dynamic_pointer_cast<ZKDropboxDocListViewController>(weak.lock())) {
                    self->toggleSettingView();
                }
            });
    }
    auto& center = plat::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The tokens are kept because the destructor needs them to remove the observers. The first
    // notice leads to loading the account, the second to a full unlink.
    m_observers.push_back(
        center.addObserver(kZKNotificationDropboxDidHandled, nullptr, [weak](const plat::Notification&) {
            if (auto self = std::dynamic_pointer_cast<ZKDropboxDocListViewController>(weak.lock())) {
                self->dropboxUpdated();
            }
        }));
    m_observers.push_back(
        center.addObserver(kZKNotificationDropboxSessionDidExpire, nullptr, [weak](const plat::Notification&) {
            if (auto self = std::dynamic_pointer_cast<ZKDropboxDocListViewController>(weak.lock())) {
                self->sessionDidExpire();
            }
        }));
}

ZKDropboxDocListViewController::~ZKDropboxDocListViewController() {
    for (auto token : m_observers) {
        plat::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // The map is moved to a local so that the loop walks a container nothing else can reach. Each
    // delegate is cleared before the cancel, so that cancelling cannot call back into an object
    // being destroyed.
    auto downloads = std::move(m_downloadsInProgress);
    for (auto& [path, downloader] : downloads) {
        downloader->setDelegate({});
        downloader->cancelDownload();
    }
    if (m_restClient) {
        m_restClient->setDelegate({});
    }
}

ZKDropboxDocListViewController::Items ZKDropboxDocListViewController::rightItems() {
    return {m_settingButtonItem};
}

void ZKDropboxDocListViewController::viewDidLoad() {
    ZKBaseTableViewControllerInTabbarController::viewDidLoad();
    auto refresh = plat::ui::RefreshControl::create();
    std::weak_ptr<ViewController> weak = weak_from_this();
    refresh->addTarget(
        [weak](plat::ui::Control&) {
            // A pull during a running walk starts nothing new, because reloadMetaData returns
            // while folders are still awaited.
            if (auto self = std::dynamic_pointer_cast<ZKDropboxDocListViewController>(weak.lock())) {
                self->reloadMetaData();
            }
        },
        plat::ui::ControlEventValueChanged);
    refresh->setAttributedTitle(plat::localized("Pull To Refresh..."));
    tableView()->setRefreshControl(refresh);
    if (!isSetUp()) {
        // Off without its key: the screen says so, in place of nine empty sections.
        auto notice = plat::ui::Label::create(tableView()->bounds());
        notice->setNumberOfLines(0);
        notice->setTextAlignment(plat::TextAlignment::Center);
        notice->setText(plat::localized("Dropbox is not set up.") + "\n" +
                        plat::localized("It needs the setting \"dropboxAppKey\" in the settings file."));
        tableView()->setBackgroundView(notice);
        // The button is made in init, which therefore has to run before the view loads. It is
        // disabled because toggleSettingView does nothing without the key.
        m_settingButtonItem->setEnabled(false);
    }
}

bool ZKDropboxDocListViewController::isSetUp() {
    // Asked afresh on each call instead of stored, since the shared session can be replaced while
    // the screen lives.
    auto session = DropboxSession::sharedSession();
    return session && session->isConfigured();
}

long ZKDropboxDocListViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
    // With no sections the table has no rows or headers to draw, so the notice in its background
    // stays uncovered.
    return isSetUp() ? kSectionCount : 0;
}

void ZKDropboxDocListViewController::viewDidAppear(bool animated) {
    ZKBaseTableViewControllerInTabbarController::viewDidAppear(animated);
    // The start-up below belongs to the first appearance only. Returning from a pushed viewer or a
    // closed player also lands here and must not list again or ask for a link again.
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    if (!isSetUp()) {
        DiscoveryNotices::showMissingSetting("dropboxAppKey");
        return;
    }
    auto session = DropboxSession::sharedSession();
    // A linked session without account info loads that first, because the local folders cannot be
    // named without the user id; restClientLoadedAccountInfo then starts the listing. If the info
    // is already here, as after a link handled before the first appearance, the listing starts at
    // once.
    if (session && session->isLinked() && !m_accountInfo) {
        restClient()->loadAccountInfo();
        navigationItem().setTitle(plat::localized("Dropbox") + "(" + plat::localized("Loading") + "...)");
    } else if (session && session->isLinked()) {
        beginRefreshing();
        reloadMetaData();
    } else {
        // With no linked session the toggle takes its linking branch, so the first appearance
        // starts the link by itself.
        toggleSettingView();
    }
}

// Nothing resumes these downloads on return. A thumbnail is asked for again when its cell is built
// or scrolling stops, a file when it is tapped.
void ZKDropboxDocListViewController::didEnterBackground() {
    cancelAllDropboxDownload();
}

std::shared_ptr<plat::services::DropboxRestClient> ZKDropboxDocListViewController::restClient() {
    auto session = DropboxSession::sharedSession();
    // A finished link replaces the shared session: requests go to the new one.
    if (!m_restClient || m_restClientSession != session) {
        // The old client loses its delegate before it is replaced, so a late answer for the former
        // session does not reach the lists of the new one.
        if (m_restClient) {
            m_restClient->setDelegate({});
        }
        m_restClient = plat::services::DropboxRestClient::create(session);
        // shared_from_this throws when no shared_ptr owns the object, so restClient() is not to be
        // called from a constructor or the destructor; the latter uses m_restClient directly.
        m_restClient->setDelegate(std::dynamic_pointer_cast<DropboxRestClientDelegate>(shared_from_this()));
        m_restClientSession = session;
    }
    return m_restClient;
}

const ZKDropboxDocListViewController::EntryList& ZKDropboxDocListViewController::listForSection(long section) const {
    // The method returns a reference, so a section out of range needs an empty list that outlives
    // the call.
    static const EntryList kNoEntries;
    return section >= 0 && section < kSectionCount ? m_lists[static_cast<size_t>(section)] : kNoEntries;
}

// Gives a pointer into the section's list, or null for a row the lists do not hold. The pointer
// dangles once that list is cleared or grows, so copy the entry before doing anything that can
// lead to either, as the tap handler does.
const ZKDropboxDocListViewController::Metadata* ZKDropboxDocListViewController::entryAt(
    const plat::ui::IndexPath& path) const {
    const auto& list = listForSection(path.section);
    return path.row >= 0 && path.row < static_cast<long>(list.size()) ? &list[static_cast<size_t>(path.row)] : nullptr;
}

// Finished downloads look up their row here by remote path and do not rely on the index path they
// started with, because a new listing may have moved or removed the row meanwhile.
std::optional<plat::ui::IndexPath> ZKDropboxDocListViewController::indexPathOfEntry(
    const std::string& dropboxPath) const {
    for (long section = 0; section < kSectionCount; ++section) {
        const auto& list = m_lists[static_cast<size_t>(section)];
        for (size_t row = 0; row < list.size(); ++row) {
            if (list[row].path == dropboxPath) {
                return plat::ui::IndexPath::forRow(static_cast<long>(row), section);
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<plat::ui::View> ZKDropboxDocListViewController::navigationView() {
    auto navigation = navigationController();
    // File downloads put their HUD on this view, and fileDidLoad, fileDidNotLoad and
    // fileLoadProgress look for it here. The HUD for videos sits on view() instead, so the two
    // kinds must not be mixed.
    return navigation ? navigation->view() : view();
}

// Account and link.

void ZKDropboxDocListViewController::toggleSettingView() {
    if (!isSetUp()) {
        return;
    }
    auto session = DropboxSession::sharedSession();
    if (session && session->isLinked()) {
        unlinkDropbox();
    } else {
        linkDropbox();
    }
}

void ZKDropboxDocListViewController::linkDropbox() {
    if (auto session = DropboxSession::sharedSession()) {
        // No account is loaded here: that waits for the notice observed in init, which calls
        // dropboxUpdated.
        session->linkFromController(shared_from_this());
    }
}

void ZKDropboxDocListViewController::dropboxUpdated() {
    // If the link brought a new shared session, restClient() notices the change and makes a new
    // client before asking.
    restClient()->loadAccountInfo();
}

void ZKDropboxDocListViewController::sessionDidExpire() {
    // An expired session is treated as a full unlink, so the account's downloaded copies are
    // deleted as well.
    unlinkDropbox();
}

void ZKDropboxDocListViewController::unlinkDropbox() {
    clearAll();
    clearMirrorDirectory();
    cancelAllDropboxDownload();
    if (m_restClient) {
        m_restClient->cancelAllRequests();
        // The client moves into a main-queue block and so lives until the current call has
        // returned, even if that call came from the client itself. The move also leaves
        // m_restClient null, so the next restClient() makes a new one.
        plat::DispatchQueue::main().async([client = std::move(m_restClient)] { client->setDelegate({}); });
        m_restClientSession.reset();
    }
    // The cancelled listings never answer: the next link walks afresh.
    m_directorySet.clear();
    if (auto session = DropboxSession::sharedSession()) {
        session->unlinkAll();
    }
    // A kept hash could bring the answer that nothing has changed, and the table just cleared
    // would stay empty. Without it the next root listing comes in full. The revisions are dropped
    // too, because the next account load reads them only when they are unset.
    m_filesHash.reset();
    m_localRevDict.reset();
    m_revisionsUserId.reset();
    navigationItem().setTitle(plat::localized("Dropbox"));
    endRefreshing();
}

void ZKDropboxDocListViewController::clearMirrorDirectory() {
    if (auto root = mirrorDirectoryPath(m_accountInfo)) {
        removeDropboxTree(*root);
    }
    // The revision file lies beside the mirror tree and not in it, so removing the tree leaves it
    // behind. Left in place, it would describe copies that are gone.
    if (auto revisions = revisionFilePath(m_accountInfo)) {
        removeDropboxTree(*revisions);
    }
}

void ZKDropboxDocListViewController::restClientLoadedAccountInfo(plat::services::DropboxRestClient&,
                                                                 const plat::services::DropboxAccountInfo& info) {
    m_accountInfo = info;
    navigationItem().setTitle(plat::localized("Dropbox") + "(" + info.displayName + ")");
    // Thumbnails have no revision record that could show them to be out of date, so they are
    // thrown away at each account load and fetched again as rows come into view.
    if (auto thumbnails = thumbnailTempDirectory(m_accountInfo)) {
        removeDropboxTree(*thumbnails);
    }
    // The revisions belong to one account: another account's are read afresh.
    if (m_revisionsUserId != info.userId) {
        m_localRevDict.reset();
    }
    if (!m_localRevDict) {
        m_revisionsUserId = info.userId;
        auto file = revisionFilePath(m_accountInfo);
        std::error_code error;
        // A missing file starts an empty record. A file that exists but does not read as an object
        // leaves m_localRevDict unset: it is then not overwritten, no revision is compared, and
        // each tap on a document or image downloads it again.
        if (file && fs::exists(*file, error)) {
            auto read = plat::PropertyList::readFile(*file);
            if (read && read->isObject()) {
                m_localRevDict = *read;
            }
        } else {
            m_localRevDict = plat::Value(Json::objectValue);
        }
    }
    beginRefreshing();
    reloadMetaData();
}

// Listing.

void ZKDropboxDocListViewController::reloadMetaData() {
    // Awaited folders mean that a walk is still running. A second root listing would clear the
    // lists while answers of the first were still due, and the files of a folder answered twice
    // would appear twice.
    if (!m_directorySet.empty()) {
        return;
    }
    auto session = DropboxSession::sharedSession();
    if (session && session->isLinked()) {
        // The hash of the last root listing allows the answer that nothing has changed, which
        // leaves the lists as they are. Subfolders are asked for without one, since a full root
        // answer clears the lists and their files have to be collected again.
        restClient()->loadMetadata("/", m_filesHash.value_or(""));
    } else {
        endRefreshing();
    }
}

void ZKDropboxDocListViewController::clearAll() {
    for (auto& list : m_lists) {
        list.clear();
    }
    // Reloaded at once, so that the table keeps no rows for entries that are gone.
    tableView()->reloadData();
}

void ZKDropboxDocListViewController::restClientLoadedMetadata(plat::services::DropboxRestClient&,
                                                              const Metadata& metadata) {
    endRefreshing();
    // Only the root's answer begins a new walk, so only it replaces the hash and empties the
    // lists. A subfolder's answer adds to what is there.
    if (metadata.path == "/") {
        m_filesHash = metadata.hash;
        clearAll();
    }
    // An unlink or the account load may have removed these trees, so both roots are made again
    // before the entries are handled.
    createDropboxFolder(mirrorDirectoryPath(m_accountInfo));
    createDropboxFolder(thumbnailTempDirectory(m_accountInfo));
    for (const auto& entry : metadata.contents) {
        if (entry.isDirectory) {
            handleDirectory(entry);
        } else {
            handleFile(entry);
        }
    }
    tableView()->reloadData();
    // Erased after the loop, in which handleDirectory adds the subfolders; otherwise the set could
    // look empty with deeper folders still to come. If /a holds /a/b, it goes from {/a} to {/a,
    // /a/b}, then {/a/b}, then {}. The root is not put in the set, so erasing "/" changes nothing.
    m_directorySet.erase(metadata.path);
    if (m_directorySet.empty()) {
        tableView()->setUserInteractionEnabled(true);
    }
}

void ZKDropboxDocListViewController::restClientMetadataUnchangedAtPath(plat::services::DropboxRestClient&,
                                                                       const std::string& path) {
    endRefreshing();
    m_directorySet.erase(path);
}

void ZKDropboxDocListViewController::restClientLoadMetadataFailedWithError(plat::services::DropboxRestClient&,
                                                                           const plat::Error& error) {
    endRefreshing();
    // A folder whose listing failed is no longer awaited, so the next refresh runs.
    if (error.userInfo.isObject() && error.userInfo["path"].isString()) {
        m_directorySet.erase(error.userInfo["path"].asString());
    }
}

void ZKDropboxDocListViewController::handleDirectory(const Metadata& entry) {
    const auto mirror = mirrorDirectoryPath(m_accountInfo);
    const auto thumbnails = thumbnailTempDirectory(m_accountInfo);
    const auto folder = mirror ? dropboxPathUnder(*mirror, entry.path) : std::nullopt;
    const auto thumbnailFolder = thumbnails ? dropboxPathUnder(*thumbnails, entry.path) : std::nullopt;
    // A folder without a valid place in both trees is skipped with everything beneath it, as its
    // listing is not asked for.
    if (!folder || !thumbnailFolder) {
        return;
    }
    createDropboxFolder(folder);
    createDropboxFolder(thumbnailFolder);
    auto session = DropboxSession::sharedSession();
    if (session && session->isLinked()) {
        // Inserted before the request, so that the answer, or a failure, finds the path to erase.
        m_directorySet.insert(entry.path);
        restClient()->loadMetadata(entry.path);
    }
}

void ZKDropboxDocListViewController::handleFile(const Metadata& entry) {
    // A file with no valid place in both trees is left out of the lists, so the rows shown are
    // ones that can be stored.
    if (!localFilePath(entry) || !localThumbnailPath(entry)) {
        return;
    }
    using Test = bool (*)(std::string_view);
    // This array and the next are read in step. The Excel test stands at index 5, where the next
    // array holds 2, so a name it accepts goes to section 2, while the PPT test at index 2 leads
    // to section 3. A new kind needs an entry at the same place in both.
    static const std::array<Test, kSectionCount> kTests = {
        ZKStringUtility::isExtPDFFile,      ZKStringUtility::isExtWordFile,    ZKStringUtility::isExtPPTFile,
        ZKStringUtility::isExtPagesFile,    ZKStringUtility::isExtNumbersFile, ZKStringUtility::isExtExcelFile,
        ZKStringUtility::isExtKeynotesFile, ZKStringUtility::isExtImageFile,   ZKStringUtility::isMovieFile};
    // The tests run in this order; each leads to the section of its kind.
    static const std::array<long, kSectionCount> kSections = {0, 1, 3, 4, 5, 2, 6, 7, 8};
    // Takes what follows the last slash: in "/a/b.pdf" rfind gives 2, and the name starts at 3.
    // Without a slash npos + 1 would wrap to 0 and keep the whole path.
    const auto name = entry.path.substr(entry.path.rfind('/') + 1);
    if (ZKStringUtility::isPathExtension(name)) {
        return;  // a name without an extension is no kind
    }
    // The first test that accepts the name wins, so an entry lands in at most one section; a name
    // that none accepts is not listed.
    for (size_t i = 0; i < kTests.size(); ++i) {
        if (kTests[i](name)) {
            m_lists[static_cast<size_t>(kSections[i])].push_back(entry);
            return;
        }
    }
}

void ZKDropboxDocListViewController::beginRefreshing() {
    if (auto refresh = tableView()->refreshControl()) {
        refresh->beginRefreshing();
    }
}

void ZKDropboxDocListViewController::endRefreshing() {
    if (auto refresh = tableView()->refreshControl()) {
        refresh->endRefreshing();
    }
}

// Local places.

std::optional<fs::path> ZKDropboxDocListViewController::mirrorDirectoryPath(
    const std::optional<plat::services::DropboxAccountInfo>& account) {
    return dropboxRootFor(plat::paths::applicationSupport(), account);
}

std::optional<fs::path> ZKDropboxDocListViewController::thumbnailTempDirectory(
    const std::optional<plat::services::DropboxAccountInfo>& account) {
    // Thumbnails go to the caches, which the system may empty, because they can be fetched again.
    // The copies a user opened go under application support, which it leaves alone.
    return dropboxRootFor(plat::paths::caches(), account);
}

std::optional<fs::path> ZKDropboxDocListViewController::revisionFilePath(
    const std::optional<plat::services::DropboxAccountInfo>& account) {
    auto root = mirrorDirectoryPath(account);
    // Placed next to the account's folder: for the user id 42 the tree is the folder 42 and the
    // revisions are 42.plist beside it, so no mirrored file can take its name. A root implies an
    // account, which makes the access to userId valid.
    return root ? std::optional(root->parent_path() / (account->userId + ".plist")) : std::nullopt;
}

std::optional<fs::path> ZKDropboxDocListViewController::localFilePath(const Metadata& entry) const {
    auto root = mirrorDirectoryPath(m_accountInfo);
    return root ? dropboxPathUnder(*root, entry.path) : std::nullopt;
}

std::optional<fs::path> ZKDropboxDocListViewController::localThumbnailPath(const Metadata& entry) const {
    auto root = thumbnailTempDirectory(m_accountInfo);
    return root ? dropboxPathUnder(*root, entry.path) : std::nullopt;
}

bool ZKDropboxDocListViewController::isFileDownloaded(const Metadata& entry) const {
    std::error_code error;
    auto path = localFilePath(entry);
    // Only presence counts, so a copy of an older revision also answers true and gets a checkmark.
    // The tap handler compares the revisions.
    return path && fs::exists(*path, error);
}

bool ZKDropboxDocListViewController::isThumbnailDownloaded(const Metadata& entry) const {
    std::error_code error;
    auto path = localThumbnailPath(entry);
    return path && fs::exists(*path, error);
}

// The table.

long ZKDropboxDocListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) {
    return static_cast<long>(listForSection(section).size());
}

std::string ZKDropboxDocListViewController::tableViewTitleForHeaderInSection(plat::ui::TableView&, long section) {
    if (section < 0 || section >= kSectionCount) {
        return "";
    }
    return plat::localized(sectionLooks()[static_cast<size_t>(section)].title);
}

std::shared_ptr<plat::ui::TableViewCell> ZKDropboxDocListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    auto cell = ZKDocListViewController::dequeueDocumentCell(tableView);
    const auto* entry = entryAt(path);
    // The table needs a cell in any case, so a row the lists do not hold gets a bare one.
    if (!entry) {
        return cell;
    }
    const auto& look = sectionLooks()[static_cast<size_t>(path.section)];
    cell->imageView()->setImage(plat::ui::imageNamed(look.icon));
    cell->textLabel()->setText(entry->path.substr(entry->path.rfind('/') + 1));
    cell->detailTextLabel()->setText(entry->path);
    cell->detailTextLabel()->setFont(plat::Font{"Helvetica", kDropboxDetailFontSize, false, true});
    if (path.section == kImageSection) {
        if (isThumbnailDownloaded(*entry)) {
            auto bytes = plat::files::readFile(*localThumbnailPath(*entry));
            // Bytes that do not decode leave the section's icon in place.
            auto image = bytes ? plat::decodeImage(*bytes) : std::nullopt;
            if (image) {
                cell->imageView()->setImage(std::make_shared<const plat::Image>(std::move(*image)));
            }
        } else if (!tableView.isDragging() && !tableView.isDecelerating()) {
            // Asked for only while the table is at rest, so that a fast scroll does not start a
            // download for each row that passes. The two scroll methods below catch up on the
            // visible rows once the movement ends.
            startDownloadDropboxFile(*entry, path, true);
        }
    }
    cell->setAccessoryType(isFileDownloaded(*entry) ? plat::ui::TableViewCellAccessoryType::Checkmark
                                                    : plat::ui::TableViewCellAccessoryType::None);
    return cell;
}

void ZKDropboxDocListViewController::scrollViewDidEndDragging(plat::ui::ScrollView&, bool decelerate) {
    // When the table glides on after the finger lifts, scrollViewDidEndDecelerating does the
    // loading instead, so one scroll loads once.
    if (!decelerate) {
        loadImagesForOnscreenRows();
    }
}

void ZKDropboxDocListViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView&) {
    loadImagesForOnscreenRows();
}

void ZKDropboxDocListViewController::loadImagesForOnscreenRows() {
    if (m_lists[kImageSection].empty()) {
        return;
    }
    for (const auto& path : tableView()->indexPathsForVisibleRows()) {
        const auto* entry = path.section == kImageSection ? entryAt(path) : nullptr;
        if (entry && !isThumbnailDownloaded(*entry)) {
            startDownloadDropboxFile(*entry, path, true);
        }
    }
}

// Downloads.

void ZKDropboxDocListViewController::startDownloadDropboxFile(const Metadata& entry, const plat::ui::IndexPath& path,
                                                              bool thumbnail) {
    // The map is keyed by remote path alone, so a thumbnail and a file of the same path cannot
    // load together; the second request is ignored.
    if (m_downloadsInProgress.count(entry.path)) {
        return;
    }
    auto dest = thumbnail ? localThumbnailPath(entry) : localFilePath(entry);
    if (!dest) {
        return;
    }
    auto downloader = ZKDropboxFileDownloader::create();
    downloader->setDelegate(std::dynamic_pointer_cast<ZKDropboxFileDownloaderDelegate>(shared_from_this()));
    downloader->setDropboxPath(entry.path);
    downloader->setRev(entry.rev);
    downloader->setIndexPathInTableView(path);
    downloader->setDestPath(dest->string());
    downloader->setIsThumbnail(thumbnail);
    // Entered before the start, so that a callback arriving during startDownload already finds its
    // entry and can remove it.
    m_downloadsInProgress[entry.path] = downloader;
    downloader->startDownload();
}

void ZKDropboxDocListViewController::cancelAllDropboxDownload() {
    auto downloads = std::move(m_downloadsInProgress);
    // A moved-from map is valid but not guaranteed to be empty, hence the explicit clear. It is
    // done before the cancels, so that callbacks working on the member do not disturb the loop
    // over the local map.
    m_downloadsInProgress.clear();
    for (auto& [path, downloader] : downloads) {
        downloader->cancelDownload();
    }
}

void ZKDropboxDocListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                      const plat::ui::IndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    // A thumbnail still loading for the tapped path would hold its key in the map, and the file
    // download below would be ignored.
    cancelAllDropboxDownload();
    const auto* found = entryAt(path);
    if (!found) {
        return;
    }
    // Copied because a later listing can clear the lists, and a pointer into them would then
    // dangle.
    const Metadata entry = *found;
    // Videos are streamed from an address asked for here and not saved, so no local copy or
    // revision is involved.
    if (path.section == kVideoSection) {
        plat::ui::ProgressHUD::showHUDAddedTo(view(), true)->setLabelText(plat::localized("Please wait..."));
        restClient()->loadStreamableURL(entry.path);
        return;
    }
    const auto local = localFilePath(entry);
    if (!local) {
        return;
    }
    // The copy on disk opens directly only if a revision is recorded and equals the listed one.
    // With "5" recorded and "7" listed the file is downloaded again under the message for modified
    // files. A copy without a record is of unknown revision and is downloaded like a new file.
    const bool recorded = m_localRevDict && m_localRevDict->isMember(entry.path);
    if (isFileDownloaded(entry) && recorded) {
        if ((*m_localRevDict)[entry.path].asString() == entry.rev) {
            openLocalCopy(*local);
            return;
        }
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigationView(), true);
        // The determinate ring is filled by fileLoadProgress, which finds this HUD through
        // navigationView().
        hud->setMode(plat::ui::ProgressHUDMode::AnnularDeterminate);
        hud->setLabelText(plat::localized("The file has been modified on Dropbox. Loading new revision..."));
    } else {
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigationView(), true);
        hud->setLabelText(plat::localized("Loading") + "..." + entry.path.substr(entry.path.rfind('/') + 1));
    }
    startDownloadDropboxFile(entry, path, false);
}

void ZKDropboxDocListViewController::writeRevisions() {
    // Writes the whole dictionary each time, and nothing at all while the account or the loaded
    // records are missing.
    if (auto file = revisionFilePath(m_accountInfo); file && m_localRevDict) {
        plat::PropertyList::writeFile(*m_localRevDict, *file);  // a failed write goes unreported
    }
}

void ZKDropboxDocListViewController::fileDidLoad(ZKDropboxFileDownloader& downloader) {
    // The map may hold the last reference, and the downloader is still read after the erase, so
    // this copy keeps it alive to the end of the method.
    auto kept = m_downloadsInProgress[downloader.dropboxPath()];
    m_downloadsInProgress.erase(downloader.dropboxPath());
    plat::ui::ProgressHUD::hideAllHUDsForView(navigationView(), true);
    // Only the account the file was asked for records it.
    if (m_localRevDict && m_revisionsUserId && m_accountInfo && *m_revisionsUserId == m_accountInfo->userId &&
        (!m_localRevDict->isMember(downloader.dropboxPath()) ||
         (*m_localRevDict)[downloader.dropboxPath()].asString() != downloader.rev())) {
        (*m_localRevDict)[downloader.dropboxPath()] = downloader.rev();
        // Reached only when the record is new or has changed; fetching the same revision again
        // costs no write.
        writeRevisions();
    }
    openLocalCopy(downloader.destPath());
    // The reload lets the row show its checkmark. If the path is no longer listed, the file has
    // still been opened and there is no row to update.
    if (auto row = indexPathOfEntry(downloader.dropboxPath())) {
        tableView()->reloadRowsAtIndexPaths({*row}, plat::ui::TableViewRowAnimation::Automatic);
    }
}

void ZKDropboxDocListViewController::fileDidNotLoad(ZKDropboxFileDownloader& downloader, const plat::Error&) {
    plat::ui::ProgressHUD::hideHUDForView(navigationView(), true);
    auto found = m_downloadsInProgress.find(downloader.dropboxPath());
    // After a cancel and a new tap the same path may belong to a later downloader, whose entry has
    // to stay, so the object is compared as well as the key.
    if (found != m_downloadsInProgress.end() && found->second.get() == &downloader) {
        m_downloadsInProgress.erase(found);
    }
}

void ZKDropboxDocListViewController::fileLoadProgress(double progress, ZKDropboxFileDownloader&) {
    if (auto hud = plat::ui::ProgressHUD::HUDForView(navigationView())) {
        hud->setProgress(static_cast<float>(progress));
    }
}

void ZKDropboxDocListViewController::thumbnailDidLoad(ZKDropboxFileDownloader& downloader) {
    // Keeps the downloader alive through the cancel and the erase, either of which may drop
    // another reference to it.
    auto kept = downloader.shared_from_this();
    auto row = indexPathOfEntry(downloader.dropboxPath());
    auto cell = row ? tableView()->cellForRowAtIndexPath(*row) : nullptr;
    downloader.cancelDownload();
    // A row scrolled out of view has no cell. Its thumbnail stays on disk and is read when the
    // cell is next built.
    if (cell) {
        auto bytes = plat::files::readFile(downloader.destPath());
        auto image = bytes ? plat::decodeImage(*bytes) : std::nullopt;
        if (image) {
            cell->imageView()->setImage(std::make_shared<const plat::Image>(std::move(*image)));
        }
    }
    auto found = m_downloadsInProgress.find(downloader.dropboxPath());
    if (found != m_downloadsInProgress.end() && found->second.get() == &downloader) {
        m_downloadsInProgress.erase(found);
    }
}

// The failure is not reported: the row keeps its icon, and with the map entry gone the thumbnail
// is asked for again at the next stop of scrolling while the row is visible.
void ZKDropboxDocListViewController::thumbnailDidNotLoad(ZKDropboxFileDownloader& downloader, const plat::Error&) {
    auto found = m_downloadsInProgress.find(downloader.dropboxPath());
    if (found != m_downloadsInProgress.end() && found->second.get() == &downloader) {
        m_downloadsInProgress.erase(found);
    }
}

// Opening.

void ZKDropboxDocListViewController::openLocalCopy(const fs::path& path) {
    // The file name's extension picks the screen. Images are decoded here, before a viewer is
    // made, so a broken one ends in an alert and not in an empty screen; other files go to the
    // document viewer as a file URL.
    if (ZKStringUtility::isExtImageFile(path.filename().string())) {
        auto bytes = plat::files::readFile(path);
        auto image = bytes ? plat::decodeImage(*bytes) : std::nullopt;
        if (!image) {
            // Nothing to show or cast: said here, where it was tapped.
            Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"),
                                                    UnreadableFileNote::text(path.filename().string()));
            return;
        }
        ZKPhotoViewerController::registerStoryboard();
        auto viewer = std::dynamic_pointer_cast<ZKPhotoViewerController>(
            plat::ui::Storyboard::storyboardWithName(ZKPhotoViewerController::kStoryboardIdentifier)
                ->instantiateViewControllerWithIdentifier(ZKPhotoViewerController::kStoryboardIdentifier));
        if (!viewer) {
            return;
        }
        viewer->setSingleImage(std::make_shared<const plat::Image>(std::move(*image)));
        viewer->setSingleMode(true);
        viewer->view();  // the viewer enables its picker as it loads
        viewer->setEnableImagePicker(false);
        viewer->setShowLogoutButton(false);
        if (auto navigation = navigationController()) {
            navigation->pushViewController(viewer, true);
        }
        return;
    }
    ZKDocumentViewerOpening::pushViewer(navigationController(), plat::URL::fileURLWithPath(path.string()));
}

void ZKDropboxDocListViewController::restClientLoadedStreamableURLForFile(plat::services::DropboxRestClient&,
                                                                          const plat::URL& url, const std::string&) {
    // The tap handler put this HUD on view(), so it is taken from there. It goes before the scheme
    // is tested, or an address that is not played would leave it on the screen.
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    if (!playableDropboxScheme(url)) {
        return;
    }
    ZKMediaPlayerViewController::registerNib();
    auto player = plat::ui::create<ZKMediaPlayerViewController>();
    player->setDelegate(std::dynamic_pointer_cast<ZKMediaPlayerViewControllerDelegate>(shared_from_this()));
    player->setMediaURL(url);
    player->setWebVideoURL(url);
    player->setAutoPlay(true);
    player->setStartImage(startImage());
    auto navigation = plat::ui::NavigationController::create(player);
    if (plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad) {
        navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
        presentViewController(navigation, true);
        return;
    }
    navigation->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    // The block holds the new navigation controller itself but this screen only weakly. If the
    // screen is gone before the block runs, nothing is presented and the block's hold on the
    // player ends with it.
    std::weak_ptr<ViewController> weak = weak_from_this();
    plat::DispatchQueue::main().async([weak, navigation] {
        if (auto self = weak.lock()) {
            self->presentViewController(navigation, true);
        }
    });
}

void ZKDropboxDocListViewController::restClientLoadStreamableURLFailedWithError(plat::services::DropboxRestClient&,
                                                                                const plat::Error&) {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
}

void ZKDropboxDocListViewController::mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController&) {
    // The player was presented from this controller, so dismissing here closes it together with
    // the navigation controller around it.
    dismissViewControllerAnimated(true);
}
