#pragma once
// Where a photo slider gets its pages: how many there are and each one's picture, loaded at any
// time on any thread and handed to a completion, or given at once. Every method is optional; the
// slider asks only what the source answers to.

#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>

using ZKSliderLoadImageBlock = std::function<void(std::shared_ptr<const plat::Image> image)>;

class ZKSliderViewDataSource {
public:
    virtual ~ZKSliderViewDataSource() = default;

    // Loads the page's picture and hands it to the block, on any thread.
    virtual void loadImageBlock(ZKSliderLoadImageBlock /*block*/, uint64_t /*page*/) {}
    virtual bool respondsToLoadImageBlock() const { return false; }
    // The page's picture at once; asked only of a source that does not load.
    virtual std::shared_ptr<const plat::Image> imageForPage(uint64_t /*page*/) { return nullptr; }
    virtual bool respondsToImageForPage() const { return false; }
    virtual uint64_t imageNumer() { return 0; }
    virtual bool respondsToImageNumer() const { return false; }
    virtual std::shared_ptr<const plat::Image> thumbnailForPage(uint64_t /*page*/) { return nullptr; }
    virtual bool respondsToThumbnailForPage() const { return false; }
    // Gives up a pending load; the slider itself never asks it.
    virtual void tryCancelLoadForPage(uint64_t /*page*/) {}
    virtual bool respondsToTryCancelLoadForPage() const { return false; }
};
