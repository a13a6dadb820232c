#pragma once
// What a photo slider tells about paging: the user began to drag, paging came to rest on a page,
// and the picture of the current page is on screen. Every method is optional.

#include <cstdint>

class ZKSliderViewDelegate {
public:
    virtual ~ZKSliderViewDelegate() = default;

    virtual void scrollingStarted() {}
    virtual bool respondsToScrollingStarted() const { return false; }
    virtual void scrollingStoppedAtPage(uint64_t /*page*/) {}
    virtual bool respondsToScrollingStoppedAtPage() const { return false; }
    virtual void imageLoadCompleteAtPage(uint64_t /*page*/) {}
    virtual bool respondsToImageLoadCompleteAtPage() const { return false; }
};
