#pragma once
// A track with a thumb that the user drags to pick a whole percent from 0 to 100, and a progress
// image that fills the track up to the thumb. Track and progress draw plain or nine-slice; the thumb
// has a normal, a pressed and a disabled image. Only a touch that begins on the thumb is taken; it
// and each of its moves set the percent from the touch's x along the track and send a
// percent-changed event, even when the percent stays. While nine-slice is on the slider never takes
// its track's size. Main thread only.

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace lumo2d {
class Sprite;
}

namespace lumo2d::ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED = 0 };

    using PercentChangedCallback = std::function<void(Ref* sender, EventType type)>;
    using PercentChangedSelector = void (Ref::*)(Ref* sender, EventType type);

    static Slider* create();

    std::string getDescription() const override;
    bool init() override;
    // Only the normal thumb image counts.
    bool hitTest(const Vec2& point) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return m_barRenderer; }
    Size getVirtualRendererSize() const override;

    // Each loader ignores an empty name.
    void loadBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType texType = TextureResType::LOCAL);
    void loadBallNormalTexture(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadBallPressedTexture(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadBallDisabledTexture(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetsProgressBarRenderer(const Rect& capInsets);
    // Clamped to 0..100; moves the thumb and the progress, sends nothing.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    // Tells the target's selector, then the callback, with ON_PERCENTAGE_CHANGED.
    void percentChangedEvent();
    // The target is not retained.
    void addEventListener(Ref* target, PercentChangedSelector selector);
    void addEventListener(const PercentChangedCallback& callback) { m_eventCallback = callback; }

protected:
    Slider();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    // The percent for x in the slider's space, 0 while the track has no length.
    int getPercentWithBallPos(float x) const;

    Node* m_barRenderer = nullptr;          // track: a Sprite, or a Scale9Sprite while nine-slice
    Node* m_progressBarRenderer = nullptr;  // likewise
    Size m_progressBarTextureSize;
    Sprite* m_slidBallNormalRenderer = nullptr;  // the thumb's images, children of m_slidBallRenderer
    Sprite* m_slidBallPressedRenderer = nullptr;
    Sprite* m_slidBallDisabledRenderer = nullptr;
    Node* m_slidBallRenderer = nullptr;
    float m_barLength = 0.0f;
    int m_percent = 0;
    bool m_scale9Enabled = false;
    bool m_prevIgnoreSize = true;
    std::string m_textureFile;
    std::string m_progressBarTextureFile;
    std::string m_slidBallNormalTextureFile;
    std::string m_slidBallPressedTextureFile;
    std::string m_slidBallDisabledTextureFile;
    Rect m_capInsetsBarRenderer;
    Rect m_capInsetsProgressBarRenderer;
    Ref* m_sliderEventListener = nullptr;  // not retained
    PercentChangedSelector m_sliderEventSelector = nullptr;
    PercentChangedCallback m_eventCallback;
    TextureResType m_barTexType = TextureResType::LOCAL;
    TextureResType m_progressBarTexType = TextureResType::LOCAL;
    TextureResType m_ballNTexType = TextureResType::LOCAL;
    TextureResType m_ballPTexType = TextureResType::LOCAL;
    TextureResType m_ballDTexType = TextureResType::LOCAL;
    bool m_barRendererAdaptDirty = true;
    bool m_progressBarRendererDirty = true;

private:
    // One thumb image: an empty name does nothing, else it and its type are kept and loaded.
    static void loadBallTexture(Sprite* renderer, std::string& storedName, TextureResType& storedType,
                                const std::string& name, TextureResType texType);
    // Shows one thumb image and hides the other two.
    void showBall(Sprite* shown);
};

}  // namespace lumo2d::ui
