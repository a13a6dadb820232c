#pragma once
// An image view that tells its delegate about taps on it, each with the point in its own
// coordinates: a single tap 0.35 s after the finger lifts unless another tap follows, a double
// tap at once, and a two-finger tap (both fingers lifted together) at the midpoint of the two.
// Interaction and multiple touch are on; the delegate is weak.

#include "platform/ui/ImageView.h"

#include <memory>

namespace plat::ui {

class TapDetectingImageView;

class TapDetectingImageViewDelegate {
public:
    virtual ~TapDetectingImageViewDelegate() = default;
    virtual void tapDetectingImageViewGotSingleTapAtPoint(TapDetectingImageView&, Point) {}
    virtual void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView&, Point) {}
    virtual void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, Point) {}
};

class TapDetectingImageView : public ImageView {
public:
    static constexpr double kSingleTapDelay = 0.35;

    static std::shared_ptr<TapDetectingImageView> create(std::shared_ptr<const Image> image = nullptr);

    using ImageView::ImageView;
    void init() override;

    std::shared_ptr<TapDetectingImageViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TapDetectingImageViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

private:
    void handleSingleTap(Point point, unsigned generation);
    void endSequence();

    std::weak_ptr<TapDetectingImageViewDelegate> m_delegate;
    unsigned m_generation = 0;  // a pending single tap of an older generation is dropped
    bool m_multipleTouches = false;
    bool m_twoFingerTapIsPossible = true;
};

}  // namespace plat::ui
