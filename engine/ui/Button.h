#pragma once
// A push button: a normal, a pressed and a disabled image, each drawn plain or nine-slice, with a
// title label centred over them. The look follows the widget's state: while pressed it shows the
// pressed image, or, without one, the normal image grown by 0.1 on each axis (plain) or tinted grey
// (nine-slice). While nine-slice is on the button never takes its normal image's size. The stored
// title font ("Thonburi", 10) reaches the label only through the title setters; a font name that is
// an existing file is used as a TrueType font. Takes touches from the start. Main thread only.

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

#include <cstdint>
#include <string>

namespace lumo2d {
class Label;
}

namespace lumo2d::ui {

class Button : public Widget {
public:
    enum class FontType : int32_t { SYSTEM = 0, TTF = 1 };

    static Button* create();

    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                      TextureResType texType = TextureResType::LOCAL);
    // Turning ignore-size on is refused while nine-slice is on.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The disabled renderer when not bright; else the one of the bright style, null for NONE.
    Node* getVirtualRenderer() override;
    // The normal image's size as loaded.
    Size getVirtualRendererSize() const override { return m_normalTextureSize; }

    // Each loader ignores an empty name.
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    // Makes new renderers of the kind, loads the stored images into them and shows the look of the
    // bright value again.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    void setTitleText(const std::string& text);
    void setTitleColor(const Color3B& color);
    // Stored truncated to whole points; a system font takes the size as given.
    void setTitleFontSize(float size);
    void setTitleFontName(const std::string& fontName);

protected:
    Button();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();

    Node* m_buttonNormalRenderer = nullptr;  // a Sprite, or a Scale9Sprite while nine-slice; protected children
    Node* m_buttonClickedRenderer = nullptr;
    Node* m_buttonDisableRenderer = nullptr;
    Label* m_titleRenderer = nullptr;
    std::string m_normalFileName;
    std::string m_clickedFileName;
    std::string m_disabledFileName;
    bool m_prevIgnoreSize = true;
    bool m_scale9Enabled = false;
    Rect m_capInsetsNormal;
    Rect m_capInsetsPressed;
    Rect m_capInsetsDisabled;
    TextureResType m_normalTexType = TextureResType::LOCAL;
    TextureResType m_pressedTexType = TextureResType::LOCAL;
    TextureResType m_disabledTexType = TextureResType::LOCAL;
    Size m_normalTextureSize;  // each renderer's size right after its image was loaded
    Size m_pressedTextureSize;
    Size m_disabledTextureSize;
    float m_normalTextureScaleXInSize = 1.0f;  // the scales the size pass gave
    float m_normalTextureScaleYInSize = 1.0f;
    float m_pressedTextureScaleXInSize = 1.0f;
    float m_pressedTextureScaleYInSize = 1.0f;
    bool m_pressedTextureLoaded = false;
    bool m_normalTextureAdaptDirty = true;
    bool m_pressedTextureAdaptDirty = true;
    bool m_disabledTextureAdaptDirty = true;
    std::string m_fontName = "Thonburi";
    int m_fontSize = 10;
    FontType m_type = FontType::SYSTEM;

private:
    // Puts the image into the renderer; a nine-slice renderer then takes the cap insets whatever
    // was loaded.
    void loadImage(Node* renderer, const std::string& name, TextureResType texType, const Rect& capInsets);
    // After an image was loaded: flips, and the size pass before the next visit.
    void imageLoaded(bool& adaptDirty);
    // The size pass of one renderer; `scaleX` and `scaleY` keep the scales given, when not null.
    void imageScaleChangedWithSize(Node* renderer, const Size& imageSize, float* scaleX, float* scaleY);
    void setCapInsetsOf(Node* renderer, Rect& stored, const Rect& capInsets);
    void showImages(bool normal, bool pressed, bool disabled);
    void setImagesFlipped(bool x, bool flipped);
};

}  // namespace lumo2d::ui
