#pragma once
// Shows an image (or its highlighted one) by content mode, or steps through animation images:
// the frame shown is worked out from plat::Clock, so it advances as the clock does, and the
// animation stops by itself after its repeat count (0: forever). While it animates, each drawing of
// the view sets a one-shot run-loop timer that marks it for display at the next change of image, so
// that its window draws each one; a view that is not drawn (hidden, or in no shown window) sets
// none. Interaction is off by default.

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Timer;
}

namespace plat::ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::shared_ptr<const Image> image = nullptr);

    explicit ImageView(std::shared_ptr<const Image> image = nullptr);
    ~ImageView() override;
    void init() override;
    std::string className() const override { return "UIImageView"; }

    const std::shared_ptr<const Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<const Image> image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // A resizable picture: the corners keep their size, the edges and the middle stretch to the
    // bounds whatever the content mode. Nothing for a plain picture.
    const std::optional<EdgeInsets>& capInsets() const { return m_capInsets; }
    void setCapInsets(std::optional<EdgeInsets> insets);

    const std::vector<std::shared_ptr<const Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<const Image>> images) { m_animationImages = std::move(images); }
    // Seconds for one pass; 0 means 1/30 s per image.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    long animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(long count) { m_repeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // What the view shows now.
    std::shared_ptr<const Image> displayedImage() const;
    // Told by the renderer as it draws the view: an animation's next change is marked then.
    void wasDrawn();

private:
    double passDuration() const;
    // Whole steps of the animation (one per image) since it started, at `now`.
    long animationStep(double now) const;
    void endAnimationTimer();

    std::shared_ptr<const Image> m_image;
    std::shared_ptr<const Image> m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    std::optional<EdgeInsets> m_capInsets;
    std::vector<std::shared_ptr<const Image>> m_animationImages;
    double m_animationDuration = 0;
    long m_repeatCount = 0;
    bool m_animating = false;
    double m_animationStart = 0;
    std::shared_ptr<Timer> m_animationTimer;  // the next change of image, once the view was drawn
};

// An image of the bundle by name (".png" or ".jpg" when the name has no extension), decoded once
// and then served from a cache; null when there is none. A name may not leave the bundle.
std::shared_ptr<const Image> imageNamed(const std::string& name);
void clearImageCacheForTesting();

}  // namespace plat::ui
