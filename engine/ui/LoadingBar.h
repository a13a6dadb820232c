#pragma once
// A bar that shows a percent as the filled share of one image, drawn plain or nine-slice and growing
// from the left edge (direction 0) or from the right edge (direction 1). The fill length comes from
// the layout pass, which runs after each image load and size change: until it has given the bar a
// positive length every percent is refused, so a new bar stays at 100. A plain image shows its share
// through the sprite's texture rectangle, a nine-slice image through its preferred size. While
// nine-slice is on the bar never takes its image's size. Takes no touches. Main thread only.

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d::ui {

class LoadingBar : public Widget {
public:
    static LoadingBar* create();

    std::string getDescription() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return m_barRenderer; }
    // The image's size as loaded, not the renderer's current one.
    Size getVirtualRendererSize() const override { return m_barRendererTextureSize; }

    // An empty name does nothing.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // 0 left, 1 right; the renderer moves to its new edge at the next layout pass.
    void setDirection(int direction);
    // Ignored outside 0 to 100 and while the bar has no positive length.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    // Scales and places the renderer for the content size and sets the bar length.
    void barRendererScaleChangedWithSize();

protected:
    LoadingBar() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    int m_direction = 0;
    float m_percent = 100.0f;
    float m_totalLength = 0.0f;     // the bar length
    Node* m_barRenderer = nullptr;  // a Sprite, or a Scale9Sprite while nine-slice; a protected child
    TextureResType m_renderBarTexType = TextureResType::LOCAL;
    Size m_barRendererTextureSize;
    bool m_scale9Enabled = false;
    bool m_prevIgnoreSize = true;
    Rect m_capInsets;
    std::string m_textureFile;
    bool m_barRendererAdaptDirty = true;

private:
    // Anchors (and flips a plain sprite) for the stored direction.
    void applyDirection();
};

}  // namespace lumo2d::ui
