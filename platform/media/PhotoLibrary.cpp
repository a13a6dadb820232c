/*
 * Presents a folder tree as a photo library: media files directly in the root are the saved
 * photos, and each visible subfolder is an album, one level deep. read() builds a snapshot from
 * disk, snapshot() caches it, and the fetch methods run their queries on it. Methods that add
 * something write to disk first and then call rescan(), which compares old and new, swaps the
 * cached snapshot under m_lock and tells the observers. A cached snapshot stays in use until
 * rescan() or resetForTesting() replaces it, so files changed by other means do not show before
 * then.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>

namespace plat::media {

namespace {

const std::string kErrorDomain = "plat.media.PhotoLibrary";
constexpr size_t kExifWindow = 256 * 1024;  // the EXIF block sits in a file's first segments

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes of non-ASCII names can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Goes by the extension alone, in any case, so "A.JPG" is an image whatever it contains.
// assetsIn() leaves out what is Unknown here.
AssetMediaType mediaTypeOf(const std::filesystem::path& path) {
    auto extension = lower(path.extension().string());
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".png") {
        return AssetMediaType::Image;
    }
    if (extension == ".mov" || extension == ".mp4" || extension == ".m4v") {
        return AssetMediaType::Video;
    }
    return AssetMediaType::Unknown;
}

// Seconds since 1970 with the nanoseconds as a fraction: 1 s and 500000000 ns give 1.5. A file
// that cannot be examined gives 0.
double modificationTime(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
}

// The EXIF original date of a JPEG, read as UTC.
std::optional<double> exifDate(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // No larger than the file: a scan reads every picture of the library.
    std::error_code failed;
    // A 40 KiB file gets a 40 KiB buffer and a 10 MiB one the full 256 KiB; if the size cannot be
    // read, the full window is used.
    const auto size = std::filesystem::file_size(path, failed);
    std::vector<uint8_t> head(failed ? kExifWindow : static_cast<size_t>(std::min<uintmax_t>(size, kExifWindow)));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was really read, which is nothing when the file did not open, so the
    // parser never sees the zero filling.
    head.resize(static_cast<size_t>(in.gcount()));
    auto text = readExifDateTimeOriginal(head.data(), head.size());
    std::tm parts{};
    // Text that does not fit this pattern counts as no date, and the caller falls back to the
    // file's time.
    if (!text || !strptime(text->c_str(), "%Y:%m:%d %H:%M:%S", &parts)) {
        return std::nullopt;
    }
    // timegm ignores the machine's time zone, so the same picture gets the same date everywhere:
    // "1970:01:02 00:00:00" gives 86400.
    return static_cast<double>(timegm(&parts));
}

bool hidden(const std::filesystem::path& path) {
    auto name = path.filename().string();
    return name.empty() || name[0] == '.';
}

// Lists one folder without descending into subfolders. Identifiers are made relative to `root`,
// not to `folder`, so an album's assets carry the album's name. A folder that cannot be opened
// gives an empty list.
std::vector<PhotoAsset> assetsIn(const std::filesystem::path& folder, const std::filesystem::path& root) {
    std::vector<PhotoAsset> assets;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        auto type = mediaTypeOf(entry.path());
        if (hidden(entry.path()) || type == AssetMediaType::Unknown || !entry.is_regular_file(ec)) {
            continue;
        }
        PhotoAsset asset;
        asset.path = entry.path();
        asset.localIdentifier = std::filesystem::relative(entry.path(), root, ec).generic_string();
        asset.mediaType = type;
        asset.modificationDate = modificationTime(entry.path());
        auto extension = lower(entry.path().extension().string());
        // PNG files and movies are not searched for an EXIF date; they take the file's time as
        // their creation date.
        auto taken = extension == ".png" || type == AssetMediaType::Video ? std::nullopt : exifDate(entry.path());
        asset.creationDate = taken.value_or(asset.modificationDate);
        assets.push_back(std::move(asset));
    }
    // Directory iteration has no defined order, and rescan() compares lists position by position,
    // so without sorting an untouched folder could look changed.
    std::sort(assets.begin(), assets.end(),
              [](const auto& a, const auto& b) { return a.path.filename() < b.path.filename(); });
    return assets;
}

Error error(long code, const std::string& text) {
    return Error{kErrorDomain, code, text, {}};
}

// A free file name in the folder, from `name` with " 2", " 3"… before its extension.
std::filesystem::path freeName(const std::filesystem::path& folder, const std::filesystem::path& name) {
    auto candidate = folder / name;
    for (int n = 2; std::filesystem::exists(candidate); ++n) {
        // Each try starts again from `name`, so the numbers do not pile up: after "IMG 2.jpg"
        // comes "IMG 3.jpg", not "IMG 2 3.jpg".
        candidate = folder / (name.stem().string() + " " + std::to_string(n) + name.extension().string());
    }
    return candidate;
}

}  // namespace

// The result is dereferenced unchecked, which relies on the fixed prefix plus escaped text always
// parsing. assetWithIdentifier() accepts this form.
URL PhotoAsset::url() const {
    return *URL::parse("library://asset/" + URL::percentEscape(localIdentifier, URL::kUnreservedCharacters));
}

URL AssetCollection::url() const {
    return *URL::parse("library://group/" + URL::percentEscape(localIdentifier, URL::kUnreservedCharacters));
}

// Saved photos come first, then the albums. Each asset is copied, so results outlive the snapshot,
// but two calls give different pointers: compare assets by identifier.
std::vector<std::shared_ptr<const PhotoAsset>> LibrarySnapshot::allAssets() const {
    std::vector<std::shared_ptr<const PhotoAsset>> all;
    for (const auto& asset : savedPhotos) {
        all.push_back(std::make_shared<const PhotoAsset>(asset));
    }
    for (const auto& [name, assets] : albums) {
        for (const auto& asset : assets) {
            all.push_back(std::make_shared<const PhotoAsset>(asset));
        }
    }
    return all;
}

// Never deleted, so code that still runs while the process exits can use it.
PhotoLibrary& PhotoLibrary::sharedPhotoLibrary() {
    static auto* shared = new PhotoLibrary();
    return *shared;
}

// Dropping the snapshot makes the next snapshot() read the disk again, which is needed after a
// test points the root elsewhere.
void PhotoLibrary::resetForTesting() {
    auto& library = sharedPhotoLibrary();
    std::lock_guard guard(library.m_lock);
    library.m_snapshot.reset();
    library.m_status = AuthorizationStatus::Authorized;
    library.m_observers.clear();
}

// Looked up on each call, so a changed setting applies to the next read or write, while the cached
// snapshot still describes the old folder until a rescan.
std::filesystem::path PhotoLibrary::root() const {
    auto configured = Settings::shared().string(plat::SettingKeys::photoLibraryPath);
    return configured.empty() ? paths::home() / "Pictures" : std::filesystem::path(configured);
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const {
    std::lock_guard guard(m_lock);
    return m_status;
}

void PhotoLibrary::setAuthorizationStatusForTesting(AuthorizationStatus status) {
    std::lock_guard guard(m_lock);
    m_status = status;
}

// Accepts only what can be a single visible folder name: "Trip 2" passes, while "a/b", ".x" and
// ".." fail. A NUL is refused because system calls would end the path there.
bool PhotoLibrary::isSafeName(const std::string& name) {
    return !name.empty() && name != ".." && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<std::filesystem::path> PhotoLibrary::resolve(const std::string& identifier) const {
    if (identifier.empty() || identifier.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::error_code ec;
    auto base = std::filesystem::weakly_canonical(root(), ec);
    // Symbolic links and ".." are worked out before the comparison with the root. An absolute
    // identifier replaces the base altogether, and the check below then refuses it unless it leads
    // back under the root. The file need not exist.
    auto resolved = std::filesystem::weakly_canonical(base / identifier, ec);
    if (ec) {
        return std::nullopt;
    }
    // With the root at /p, "Trip/../../x" resolves to /x, whose relative path "../x" begins with
    // ".." and is refused.
    auto relative = resolved.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return resolved;
}

// Works from disk alone and leaves the cached snapshot untouched, so it needs no lock; storing the
// result is up to the caller.
std::shared_ptr<const LibrarySnapshot> PhotoLibrary::read() const {
    auto snapshot = std::make_shared<LibrarySnapshot>();
    auto base = root();
    snapshot->savedPhotos = assetsIn(base, base);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        auto name = entry.path().filename().string();
        // A symbolic link to a folder does not become an album.
        if (entry.is_directory(ec) && !entry.is_symlink(ec) && isSafeName(name)) {
            snapshot->albums[name] = assetsIn(entry.path(), base);
        }
    }
    return snapshot;
}

std::shared_ptr<const LibrarySnapshot> PhotoLibrary::snapshot() {
    {
        std::lock_guard guard(m_lock);
        if (m_snapshot) {
            return m_snapshot;
        }
    }
    // Reads without m_lock so that other callers do not wait for the disk. Two threads may both
    // read; the first to store wins, and the second returns that snapshot too.
    auto fresh = read();
    std::lock_guard guard(m_lock);
    if (!m_snapshot) {
        m_snapshot = fresh;
    }
    return m_snapshot;
}

// Returns the query along with its first result, so the same selection can be run on another
// snapshot. The folder's name serves as both identifier and title.
FetchResult<AssetCollection> PhotoLibrary::fetchAlbums() {
    FetchResult<AssetCollection>::Query query = [](const LibrarySnapshot& s) {
        FetchResult<AssetCollection>::Objects albums;
        for (const auto& [name, assets] : s.albums) {
            albums.push_back(std::make_shared<const AssetCollection>(AssetCollection{name, name}));
        }
        return albums;
    };
    return {query(*snapshot()), query};
}

FetchResult<PhotoAsset> PhotoLibrary::fetchAssetsWithMediaType(AssetMediaType mediaType) {
    FetchResult<PhotoAsset>::Query query = [mediaType](const LibrarySnapshot& s) {
        auto all = s.allAssets();
        // Asking for Unknown means no filter: it returns every asset.
        std::erase_if(all,
                      [&](const auto& a) { return mediaType != AssetMediaType::Unknown && a->mediaType != mediaType; });
        // Oldest first; equal dates are ordered by identifier, so the result does not depend on
        // which folder was read first.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return a->creationDate != b->creationDate ? a->creationDate < b->creationDate
                                                      : a->localIdentifier < b->localIdentifier;
        });
        return all;
    };
    return {query(*snapshot()), query};
}

FetchResult<PhotoAsset> PhotoLibrary::fetchAssetsInAssetCollection(const AssetCollection& collection) {
    // Captures the name by value, so the query does not depend on `collection` staying alive. An
    // album missing from the snapshot gives an empty list, not an error.
    FetchResult<PhotoAsset>::Query query = [name = collection.localIdentifier](const LibrarySnapshot& s) {
        FetchResult<PhotoAsset>::Objects assets;
        if (auto album = s.albums.find(name); album != s.albums.end()) {
            for (const auto& asset : album->second) {
                assets.push_back(std::make_shared<const PhotoAsset>(asset));
            }
        }
        return assets;
    };
    return {query(*snapshot()), query};
}

// Takes a plain identifier or an asset URL. Null covers both an identifier that leads outside the
// root and one the current snapshot does not list, such as a file added since the last scan.
std::shared_ptr<const PhotoAsset> PhotoLibrary::assetWithIdentifier(const std::string& identifier) {
    std::string id = identifier;
    if (auto url = URL::parse(identifier); url && url->scheme() == "library" && url->host() == "asset") {
        // The URL's path begins with a slash that identifiers lack: "/beach.jpg" becomes
        // "beach.jpg".
        id = url->path().empty() ? std::string() : url->path().substr(1);
    }
    if (!resolve(id)) {
        return nullptr;
    }
    for (const auto& asset : snapshot()->allAssets()) {
        if (asset->localIdentifier == id) {
            return asset;
        }
    }
    return nullptr;
}

void PhotoLibrary::registerChangeObserver(std::weak_ptr<PhotoLibraryChangeObserver> observer) {
    snapshot();  // changes are told against what was there when observing began
    std::lock_guard guard(m_lock);
    // Duplicates are not filtered: an observer registered twice is told twice, and one unregister
    // call removes both entries.
    m_observers.push_back(std::move(observer));
}

void PhotoLibrary::unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    std::lock_guard guard(m_lock);
    // Also sweeps out observers that have died since the last call.
    std::erase_if(m_observers, [&](const auto& weak) { return weak.expired() || weak.lock() == observer; });
}

// Returns true only when something differed; otherwise the cached snapshot stays and nobody is
// told.
bool PhotoLibrary::rescan() {
    auto before = snapshot();
    auto after = read();
    // Files are compared by identifier and modification time, not content, so a file rewritten
    // with its old time counts as unchanged.
    auto same = [](const std::vector<PhotoAsset>& a, const std::vector<PhotoAsset>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.localIdentifier == y.localIdentifier && x.modificationDate == y.modificationDate;
        });
    };
    // The album counts must be compared before std::equal runs, because it takes only the start of
    // the second range and would read past a shorter one.
    bool unchanged =
        same(before->savedPhotos, after->savedPhotos) && before->albums.size() == after->albums.size() &&
        std::equal(before->albums.begin(), before->albums.end(), after->albums.begin(),
                   [&](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); });
    if (unchanged) {
        return false;
    }
    // Strong references are collected under the lock and used after it, so an observer stays alive
    // until its callback has run and can call the library without meeting a held m_lock.
    std::vector<std::shared_ptr<PhotoLibraryChangeObserver>> observers;
    {
        std::lock_guard guard(m_lock);
        m_snapshot = after;
        for (const auto& weak : m_observers) {
            if (auto observer = weak.lock()) {
                observers.push_back(observer);
            }
        }
    }
    // One change object, holding both snapshots, is shared by all the callbacks.
    auto change = std::make_shared<PhotoLibraryChange>(before, after);
    for (const auto& observer : observers) {
        m_changes.async([observer, change] { observer->photoLibraryDidChange(*change); });
    }
    // Posted from the main queue, whichever thread called rescan().
    DispatchQueue::main().async(
        [] { NotificationCenter::defaultCenter().post("ALAssetsLibraryChangedNotification", nullptr); });
    return true;
}

bool PhotoLibrary::createAlbum(const std::string& title, Error* err) {
    if (!isSafeName(title)) {
        if (err) {
            *err = error(1, "The album name \"" + title + "\" cannot be used.");
        }
        return false;
    }
    std::error_code ec;
    // The root may not exist yet. A failure here is not reported by itself; it shows in the next
    // step.
    std::filesystem::create_directories(root(), ec);
    // Also false when the folder exists already, so making the same album twice fails with code 2.
    if (!std::filesystem::create_directory(root() / title, ec)) {
        if (err) {
            *err = error(2, "The album \"" + title + "\" could not be made.");
        }
        return false;
    }
    // The new album is in the snapshot before the caller gets its answer; even an empty one counts
    // as a change, since the number of albums differs.
    rescan();
    return true;
}

std::optional<std::string> PhotoLibrary::createAssetFromImage(const Image& image, bool asJPEG, Error* err) {
    auto bytes = asJPEG ? encodeJPEG(image, 0.9) : encodePNG(image);
    std::error_code ec;
    std::filesystem::create_directories(root(), ec);
    // The folder has to be there before the write. A second JPEG is saved as "IMG 2.jpg" instead
    // of replacing the first.
    auto file = freeName(root(), asJPEG ? "IMG.jpg" : "IMG.png");
    if (!bytes || !files::writeFileAtomically(file, *bytes)) {
        if (err) {
            *err = error(3, "The picture could not be saved.");
        }
        return std::nullopt;
    }
    rescan();
    // The file lies directly in the root, so its bare name is also its identifier.
    return file.filename().string();
}

bool PhotoLibrary::addAssetToAlbum(const PhotoAsset& asset, const AssetCollection& album, Error* err) {
    auto source = resolve(asset.localIdentifier);
    // resolve() alone would accept a deeper folder such as "Trip/Sub", which is no album here; the
    // name check limits this to the root's own subfolders.
    auto folder = isSafeName(album.localIdentifier) ? resolve(album.localIdentifier) : std::nullopt;
    std::error_code ec;
    // The order matters: both paths are tested before they are dereferenced. The album gets a
    // separate copy with its own identifier, and the original stays; adding "beach.jpg" twice
    // leaves "beach.jpg" and "beach 2.jpg" there.
    if (!source || !folder || !std::filesystem::is_directory(*folder, ec) ||
        !std::filesystem::copy_file(*source, freeName(*folder, source->filename()), ec)) {
        if (err) {
            *err = error(4, "The asset could not be added to the album.");
        }
        return false;
    }
    rescan();
    return true;
}

}  // namespace plat::media
