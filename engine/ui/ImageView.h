#pragma once
// A widget that shows one image, as a plain sprite or, with nine-slice on, as a nine-slice sprite
// stretched to the widget's size. While nine-slice is on the view never takes its image's size.
// Cap insets are kept while plain and applied when nine-slice is switched on. Takes no touches
// unless touch is switched on. Main thread only.

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d::ui {

class ImageView : public Widget {
public:
    static ImageView* create();

    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    // Turning ignore-size on is refused while nine-slice is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return m_imageRenderer; }
    // The image's size as loaded.
    Size getVirtualRendererSize() const override { return m_imageTextureSize; }

    // An empty name does nothing.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& capInsets);

protected:
    ImageView() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void imageTextureScaleChangedWithSize();

    bool m_scale9Enabled = false;
    bool m_prevIgnoreSize = true;
    Rect m_capInsets;
    Node* m_imageRenderer = nullptr;  // a Sprite, or a Scale9Sprite while nine-slice; a protected child
    std::string m_textureFile;
    TextureResType m_imageTexType = TextureResType::LOCAL;
    Size m_imageTextureSize;
    bool m_imageRendererAdaptDirty = true;
};

}  // namespace lumo2d::ui
