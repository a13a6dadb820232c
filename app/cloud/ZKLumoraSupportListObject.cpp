/*
 * Turns one dictionary of a support list into an entry and drives the entry's two pictures. The
 * icon is requested as soon as a new link is stored, and setting its image repaints the row. The
 * guide picture is requested by downloadAndSendGuideImage, while setGuideImage just stores it, so
 * sendGuideImageToAddress has to be called after that. Both requests go through the delegate, told
 * apart by the command text. Each way through sendGuideImageToAddress ends in openStorePage: at
 * once when nothing can be sent, otherwise when the upload request completes.
 */
#include "app/cloud/ZKLumoraSupportListObject.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

namespace {

constexpr uint64_t kMaxUploadAnswerLength = 1ull << 20;

// Missing members and members of another type both give nullopt; an empty text counts as present.
std::optional<std::string> textMember(const plat::Value& dictionary, const char* key) {
    const plat::Value* member = plat::findMember(dictionary, key);
    if (!member || !member->isString()) {
        return std::nullopt;
    }
    return member->asString();
}

// Two absent pictures are equal, and one absent picture differs from any present one. The sizes
// are compared as well as the pixels because equal pixel data can be laid out differently, for
// example as 2x8 or 4x4.
bool samePicture(const std::optional<plat::Image>& a, const std::optional<plat::Image>& b) {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return a->pixels() == b->pixels() && a->width() == b->width() && a->height() == b->height();
}

}  // namespace

std::shared_ptr<ZKLumoraSupportListObject> ZKLumoraSupportListObject::create() {
    return std::shared_ptr<ZKLumoraSupportListObject>(new ZKLumoraSupportListObject());
}

std::shared_ptr<ZKLumoraSupportListObject> ZKLumoraSupportListObject::createWithJSONArrayDic(
    const plat::Value& dictionary, std::shared_ptr<plat::OperationQueue> operationQueue,
    std::weak_ptr<ZKLumoraSupportListObjectDelegate> delegate) {
    return createWithJSONArrayDic(dictionary, std::move(operationQueue), {}, std::nullopt, std::move(delegate));
}

std::shared_ptr<ZKLumoraSupportListObject> ZKLumoraSupportListObject::createWithJSONArrayDic(
    const plat::Value& dictionary, std::shared_ptr<plat::OperationQueue> operationQueue,
    std::weak_ptr<plat::ui::TableView> tableView, std::optional<plat::ui::IndexPath> indexPath,
    std::weak_ptr<ZKLumoraSupportListObjectDelegate> delegate) {
    // The entry must already be owned by a shared_ptr and have its delegate before readDictionary
    // runs, since setIconLink calls shared_from_this and asks the delegate at once.
    auto object = create();
    object->m_operationQueue = std::move(operationQueue);
    object->m_tableView = std::move(tableView);
    object->m_indexPath = indexPath;
    object->m_delegate = std::move(delegate);
    object->readDictionary(dictionary);
    return object;
}

void ZKLumoraSupportListObject::readDictionary(const plat::Value& dictionary) {
    m_appName = textMember(dictionary, "package_name");
    m_appVersion = textMember(dictionary, "version");
    m_itunesLink = textMember(dictionary, "store_link");
    // This can call the delegate before the next line runs, so a delegate that reads the entry
    // inside downloadImage finds name, version and store link set, but not yet the guide link.
    setIconLink(textMember(dictionary, kZKSupportListIconLink.c_str()));
    setGuideLink(textMember(dictionary, kZKSupportListDisplayLink.c_str()));
}

void ZKLumoraSupportListObject::setTableView(std::weak_ptr<plat::ui::TableView> tableView,
                                             const plat::ui::IndexPath& atIndexPath) {
    m_tableView = std::move(tableView);
    m_indexPath = atIndexPath;
}

void ZKLumoraSupportListObject::setIconLink(const std::optional<std::string>& link) {
    if (!link || link == m_iconLink) {
        return;
    }
    // Stored before the delegate is called, so that iconLink() already returns the new address
    // during the call.
    m_iconLink = link;
    auto delegate = m_delegate.lock();
    if (delegate && delegate->respondsToDownloadImage()) {
        delegate->downloadImage(kZKSupportListIconLink, shared_from_this());
    }
}

void ZKLumoraSupportListObject::setIconImage(const std::optional<plat::Image>& image) {
    if (samePicture(image, m_iconImage)) {
        return;
    }
    m_iconImage = image;
    if (m_indexPath && !m_tableView.expired()) {
        // The queued block holds the entry weakly and carries no picture. It shows whatever
        // m_iconImage is when it runs, so after two quick changes both blocks show the later
        // picture.
        plat::DispatchQueue::main().async([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->showIconInRow();
            }
        });
    }
}

void ZKLumoraSupportListObject::showIconInRow() {
    // Checked again here because the table can go away between queueing and running.
    auto table = m_tableView.lock();
    if (!table || !m_indexPath) {
        return;
    }
    auto cell = table->cellForRowAtIndexPath(*m_indexPath);
    if (!cell) {
        return;
    }
    if (auto icon = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(kIconViewTag))) {
        // An absent icon passes nullptr, which takes the old picture out of the row.
        icon->setImage(m_iconImage ? std::make_shared<const plat::Image>(*m_iconImage) : nullptr);
    }
    cell->setNeedsDisplay();
}

void ZKLumoraSupportListObject::setGuideLink(const std::optional<std::string>& link) {
    if (link && link != m_guideLink) {
        m_guideLink = link;
    }
}

void ZKLumoraSupportListObject::setGuideImage(const std::optional<plat::Image>& image) {
    if (!samePicture(image, m_guideImage)) {
        m_guideImage = image;
    }
}

void ZKLumoraSupportListObject::downloadAndSendGuideImage() {
    auto delegate = m_delegate.lock();
    if (delegate && delegate->respondsToDownloadImage()) {
        delegate->downloadImage(kZKSupportListDisplayLink, shared_from_this());
    }
}

void ZKLumoraSupportListObject::sendGuideImageToAddress(const std::string& address, uint16_t port) {
    if (!m_guideImage) {
        openStorePage();
        return;
    }
    std::string url = "http://" + address;
    if (port != kReceiverWebPort) {
        url += ":" + std::to_string(port);
    }
    url += "/cgi-bin/upload.cgi";
    auto parsed = plat::URL::parse(url);
    auto jpeg = plat::encodeJPEG(*m_guideImage, kGuideCompression);
    // An address that is not a plain host, or a picture that does not encode, sends nothing.
    if (!parsed || parsed->host() != address || !jpeg) {
        openStorePage();
        return;
    }
    auto request = plat::http::HttpClientRequest::postMultipart(
        url, {plat::http::MultipartPart{"fileName", kGuideFileName, "image/jpeg", std::move(*jpeg), {}}});
    request.maxResponseLength = kMaxUploadAnswerLength;
    // The callback owns the entry, so it lives until the request completes even if the list is
    // dropped meanwhile. The result is not looked at: a failed upload opens the store page too.
    plat::http::HttpClient::send(std::move(request),
                                 [self = shared_from_this()](const plat::http::HttpResult&) { self->openStorePage(); });
}

void ZKLumoraSupportListObject::openStorePage() const {
    if (!m_itunesLink) {
        return;
    }
    if (auto url = plat::URL::parse(*m_itunesLink); url && (url->scheme() == "http" || url->scheme() == "https")) {
        plat::ui::Application::shared().openURL(*url);
    }
}
