#pragma once
// The one store of textures loaded from image files, keyed by full path. Files can be decoded on a
// loader thread; the main thread uploads one decoded image per frame and hands it to the callbacks.

#include "engine/base/Ref.h"
#include "platform/core/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lumo2d {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    struct AsyncStruct {
        std::string filename;  // full path
        std::function<void(Texture2D*)> callback;
    };
    struct ImageInfo {
        AsyncStruct* asyncStruct;  // owned
        Image* image;              // owned; null when the file was not decoded
    };

    TextureCache();
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // Decodes and uploads the file once; the texture is kept under the path's full path.
    Texture2D* addImage(const std::string& path);
    // Uploads a decoded image under `key` unchanged; null when the upload fails.
    Texture2D* addImage(Image* image, const std::string& key);
    // Decodes on the loader thread; the callback runs on the main thread once the texture is made.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // Clears the callback of the first decoded result waiting for the path; its texture is still cached.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Asks the loader thread to end once its queue is empty, and joins it.
    void waitForQuit();
    std::string getCachedTextureInfo() const;

    // The per-frame delivery step: one decoded result becomes a texture and reaches its callback.
    void addImageAsyncCallBack(float dt);
    int getPendingRequests() const { return m_asyncRefCount; }
    // Waits at most `timeout` until `count` decoded results wait for delivery.
    bool waitForResults(size_t count, std::chrono::milliseconds timeout);

private:
    void loadImage();
    // Map changes happen on the main thread under the map mutex, which the loader's lookup takes.
    void insertTexture(const std::string& key, Texture2D* texture);
    std::unordered_map<std::string, Texture2D*>::const_iterator findTexture(const std::string& key) const;

    plat::Thread m_loadingThread;  // running from the first async request until waitForQuit()
    std::unique_ptr<std::deque<AsyncStruct*>> m_asyncStructQueue;
    std::unique_ptr<std::deque<ImageInfo*>> m_imageInfoQueue;
    std::mutex m_asyncStructQueueMutex;  // also the loader's sleep mutex
    std::mutex m_imageInfoMutex;
    std::condition_variable m_resultCondition;
    std::condition_variable m_sleepCondition;
    std::atomic<bool> m_needQuit{false};
    int m_asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> m_textures;
    mutable std::mutex m_texturesMutex;
};

}  // namespace lumo2d
