/*
 * Saves the picture through the shared library before returning, and leaves only the completion to
 * the main queue.
 */
#include "platform/media/SavedPhotosAlbum.h"

#include "platform/core/DispatchQueue.h"
#include "platform/media/PhotoLibrary.h"

namespace plat::media {

void writeImageToSavedPhotosAlbum(const Image& image,
                                  std::function<void(const std::optional<Error>& error)> completion) {
    Error error;
    bool saved = PhotoLibrary::sharedPhotoLibrary().createAssetFromImage(image, true, &error).has_value();
    if (completion) {
        // The result and error are captured by value, since the block can outlive this call's
        // locals.
        DispatchQueue::main().async([completion = std::move(completion), saved, error] {
            completion(saved ? std::nullopt : std::optional<Error>(error));
        });
    }
}

}  // namespace plat::media
