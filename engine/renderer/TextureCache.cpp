/*
 * Keeps one reference to each texture in a map and turns image files into textures by two routes.
 * The direct route decodes and uploads inside the call. The asynchronous one passes a request
 * through two queues: the loader thread takes it from the first, decodes the file and pushes the
 * result onto the second, and a scheduled step on the main thread uploads it, stores the texture
 * and runs the callback. Each queue has its own mutex, and a third guards map changes against the
 * loader's lookup. Both queues exist from the first asynchronous request until the loader ends, so
 * code that may run outside that time checks for null.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Timer.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstdio>

namespace lumo2d {

namespace {

// Scheduling and unscheduling must name the same method, so both use this one constant.
const auto kDeliveryStep = static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack);

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    // The loader reads the map and the queues, so it has to end before the textures are released
    // and the members destroyed.
    if (m_loadingThread.joinable()) {
        waitForQuit();
    }
    for (auto& entry : m_textures) {
        entry.second->release();
    }
}

std::string TextureCache::getDescription() const {
    return formatString("<TextureCache | Number of textures = %d>", static_cast<int>(m_textures.size()));
}

// Takes over the caller's creation reference without retaining. emplace leaves an existing entry
// alone, so callers look the key up first.
void TextureCache::insertTexture(const std::string& key, Texture2D* texture) {
    std::lock_guard<std::mutex> lock(m_texturesMutex);
    m_textures.emplace(key, texture);
}

// The key is tried as given before it is resolved, because textures made from an Image may be
// stored under a key that is no path. No lock is taken: the map changes on the main thread, where
// this lookup also runs.
std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findTexture(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) {
        it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return it;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // An unresolved path ends here with null, before any decoding.
    if (fullPath.empty()) {
        return nullptr;
    }
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end() && it->second != nullptr) {
        return it->second;
    }
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            // The cache now holds the creation reference and the caller gets a borrowed pointer,
            // so a caller that keeps the texture past its removal from the cache must retain it.
            insertTexture(fullPath, texture);
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = m_textures.find(key);
    if (it != m_textures.end()) {
        return it->second;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    insertTexture(key, texture);
    // The retain is balanced by the autorelease, so the returned texture outlives a removal from
    // the cache until the autorelease pool drains. The image stays the caller's and is not
    // released here.
    texture->retain();
    texture->autorelease();
    return texture;
}

// On a cache hit the callback runs before this method returns, so callers must not count on it
// coming later.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end() && it->second != nullptr) {
        if (callback) {
            callback(it->second);
        }
        return;
    }
    if (!m_loadingThread.joinable()) {
        // The queues and the cleared quit flag must be in place before the thread starts, since
        // loadImage reads them at once. After waitForQuit the thread is no longer joinable, so a
        // new request builds everything again.
        m_asyncStructQueue = std::make_unique<std::deque<AsyncStruct*>>();
        m_imageInfoQueue = std::make_unique<std::deque<ImageInfo*>>();
        m_needQuit = false;
        // It sleeps on its own condition, not in one of ours.
        m_loadingThread = plat::Thread(
            "lumo2d.textures", [this] { loadImage(); }, plat::Thread::Counting::Uncounted);
    }
    // The count covers requests not yet delivered. Going from 0 to 1 schedules the delivery step,
    // and the last delivery unschedules it, so an idle cache costs nothing per frame.
    if (m_asyncRefCount == 0) {
        Director::getInstance()->getScheduler()->schedule(kDeliveryStep, this, 0, kRepeatForever, 0, false);
    }
    ++m_asyncRefCount;
    std::lock_guard<std::mutex> lock(m_asyncStructQueueMutex);
    m_asyncStructQueue->push_back(new AsyncStruct{fullPath, callback});
    m_sleepCondition.notify_one();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_asyncStructQueueMutex);
            // The condition is tested under the queue mutex, so a request or quit signal that came
            // before the wait is not missed.
            m_sleepCondition.wait(lock, [this] { return !m_asyncStructQueue->empty() || m_needQuit; });
            // An empty queue here means quit was asked for. With three requests still queued at
            // that moment, all three are decoded before the loop ends.
            if (m_asyncStructQueue->empty()) {
                break;
            }
            request = m_asyncStructQueue->front();
            m_asyncStructQueue->pop_front();
        }
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_texturesMutex);
            known = m_textures.count(request->filename) != 0;
        }
        // A result for the same file may already be waiting. If one file is requested twice, the
        // first result carries the image and the second carries null; delivering the first stores
        // the texture, and the second then finds it in the map.
        if (!known) {
            std::lock_guard<std::mutex> lock(m_imageInfoMutex);
            known = std::any_of(m_imageInfoQueue->begin(), m_imageInfoQueue->end(), [request](const ImageInfo* info) {
                return info->asyncStruct->filename == request->filename;
            });
        }
        Image* image = nullptr;
        if (!known) {
            image = new Image();
            if (!image->initWithImageFileThreadSafe(request->filename)) {
                image->release();
                image = nullptr;
            }
        }
        std::lock_guard<std::mutex> lock(m_imageInfoMutex);
        // A null image stands both for a failed decode and for a file already known. The delivery
        // step tells them apart by looking in the map.
        m_imageInfoQueue->push_back(new ImageInfo{request, image});
        m_resultCondition.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_asyncStructQueueMutex);
        for (AsyncStruct* request : *m_asyncStructQueue) {
            delete request;
        }
        m_asyncStructQueue.reset();
    }
    // Results still undelivered are dropped: their images are released and their callbacks never
    // run.
    std::lock_guard<std::mutex> lock(m_imageInfoMutex);
    for (ImageInfo* info : *m_imageInfoQueue) {
        if (info->image != nullptr) {
            info->image->release();
        }
        delete info->asyncStruct;
        delete info;
    }
    m_imageInfoQueue.reset();
}

void TextureCache::addImageAsyncCallBack(float) {
    ImageInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_imageInfoMutex);
        if (m_imageInfoQueue == nullptr || m_imageInfoQueue->empty()) {
            return;
        }
        // The pointer stays valid after the lock is released, because the unbind methods change
        // only the callback and the loader appends at the back.
        info = m_imageInfoQueue->front();
    }
    // The result stays queued until its texture is in the map, so the loader never decodes the
    // file again in between.
    const std::string& filename = info->asyncStruct->filename;
    auto it = m_textures.find(filename);
    Texture2D* texture = it != m_textures.end() ? it->second : nullptr;
    // A texture already in the map wins over a second decoded image, which is released below
    // without an upload.
    if (info->image != nullptr && texture == nullptr) {
        texture = new Texture2D();
        if (texture->initWithImage(info->image)) {
            insertTexture(filename, texture);
            texture->retain();
            texture->autorelease();
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    std::function<void(Texture2D*)> callback;
    {
        std::lock_guard<std::mutex> lock(m_imageInfoMutex);
        m_imageInfoQueue->pop_front();
        // The callback is moved out under the lock because the unbind methods write it under the
        // same mutex. It runs after the lock is gone, so it may call those methods without
        // deadlock.
        callback = std::move(info->asyncStruct->callback);
    }
    if (callback) {
        callback(texture);
    }
    if (info->image != nullptr) {
        info->image->release();
    }
    delete info->asyncStruct;
    delete info;
    if (--m_asyncRefCount == 0) {
        Director::getInstance()->getScheduler()->unschedule(kDeliveryStep, this);
    }
}

// Returns false on timeout. A count of 0 succeeds at once if the result queue exists.
bool TextureCache::waitForResults(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_imageInfoMutex);
    return m_resultCondition.wait_for(lock, timeout,
                                      [&] { return m_imageInfoQueue != nullptr && m_imageInfoQueue->size() >= count; });
}

void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    std::lock_guard<std::mutex> lock(m_imageInfoMutex);
    if (m_imageInfoQueue == nullptr) {
        return;
    }
    // Only results already decoded are searched, and the search stops at the first match.
    for (ImageInfo* info : *m_imageInfoQueue) {
        if (info->asyncStruct->filename == fullPath) {
            info->asyncStruct->callback = nullptr;
            return;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(m_imageInfoMutex);
    if (m_imageInfoQueue == nullptr) {
        return;
    }
    for (ImageInfo* info : *m_imageInfoQueue) {
        info->asyncStruct->callback = nullptr;
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = findTexture(key);
    return it != m_textures.end() ? it->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = findTexture(key);
    if (it == m_textures.end()) {
        return;
    }
    // The pointer is copied first because erasing the entry invalidates the iterator.
    Texture2D* texture = it->second;
    {
        std::lock_guard<std::mutex> lock(m_texturesMutex);
        m_textures.erase(it);
    }
    texture->release();
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture2D*> textures;
    {
        std::lock_guard<std::mutex> lock(m_texturesMutex);
        // Swapping the map out keeps the lock short, and the releases then run without holding up
        // the loader.
        textures.swap(m_textures);
    }
    for (auto& entry : textures) {
        entry.second->release();
    }
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(m_asyncStructQueueMutex);
        // Setting the flag under the sleep mutex keeps it from slipping in between the loader's
        // test and its sleep, which would lose the signal.
        m_needQuit = true;
        m_sleepCondition.notify_one();
    }
    m_loadingThread.join();
    m_loadingThread = plat::Thread();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    uint32_t totalBytes = 0;
    char line[4096];
    for (const auto& [key, texture] : m_textures) {
        const uint32_t bpp = static_cast<uint32_t>(texture->getBitsPerPixelForFormat());
        const uint32_t width = static_cast<uint32_t>(texture->getPixelsWide());
        const uint32_t height = static_cast<uint32_t>(texture->getPixelsHigh());
        // Bits are divided down to bytes: 24 x 16 pixels at 32 bpp give 12288 bits, or 1536 bytes.
        // Each line rounds down to whole KB, but the total adds bytes, so two such textures print
        // 1 KB each and 3 KB together.
        const uint32_t bytes = width * bpp * height / 8;
        totalBytes += bytes;
        std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", key.c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(width),
                      static_cast<unsigned long>(height), static_cast<long>(bpp),
                      static_cast<unsigned long>(bytes / 1024));
        info += line;
    }
    info += formatString("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                         static_cast<long>(m_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                         static_cast<double>(static_cast<float>(totalBytes) * (1.0f / 1048576.0f)));
    return info;
}

}  // namespace lumo2d
