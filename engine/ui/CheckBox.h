#pragma once
// A two-state toggle drawn with five plain images: the box in its normal, pressed and disabled
// looks, and the check mark (the front cross) in an enabled and a disabled form. A completed tap
// toggles the selected state and reports SELECTED or UNSELECTED, to the callback first and then to
// the legacy target; setSelectedState changes the state without a report. A new check box is not
// selected. Takes touches from the start. Main thread only.

#include "engine/ui/Widget.h"

#include <array>
#include <functional>
#include <string>

namespace lumo2d {
class Sprite;
}

namespace lumo2d::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };

    using SelectionCallback = std::function<void(Ref* sender, EventType type)>;
    using SelectionSelector = void (Ref::*)(Ref* sender, EventType type);

    static CheckBox* create();

    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // Each loader ignores an empty name.
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadBackGroundBoxTexture(const std::string& backGround, TextureResType texType = TextureResType::LOCAL);
    void loadBackGroundBoxSelectedTexture(const std::string& backGroundSelected,
                                          TextureResType texType = TextureResType::LOCAL);
    void loadFrontCrossTexture(const std::string& cross, TextureResType texType = TextureResType::LOCAL);
    void loadBackGroundBoxDisabledTexture(const std::string& backGroundDisabled,
                                          TextureResType texType = TextureResType::LOCAL);
    void loadFrontCrossDisabledTexture(const std::string& frontCrossDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    void setSelectedState(bool selected);
    bool getSelectedState() const { return m_isSelected; }
    void addEventListener(const SelectionCallback& callback) { m_checkBoxEventCallback = callback; }
    // The target is not retained.
    void addEventListener(Ref* target, SelectionSelector selector);

protected:
    CheckBox();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // One image of the box: its renderer, what was last loaded into it, and whether its size pass
    // is due before the next visit.
    struct Image {
        Sprite* renderer = nullptr;  // a protected child
        TextureResType texType = TextureResType::LOCAL;
        std::string fileName;
        bool adaptDirty = true;
    };

    Image m_backGroundBox;
    Image m_backGroundSelectedBox;
    Image m_frontCross;
    Image m_backGroundBoxDisabled;
    Image m_frontCrossDisabled;
    bool m_isSelected = true;
    Ref* m_checkBoxEventListener = nullptr;  // not retained
    SelectionSelector m_checkBoxEventSelector = nullptr;
    SelectionCallback m_checkBoxEventCallback;

private:
    // The five images in drawing order.
    std::array<Image*, 5> images() {
        return {&m_backGroundBox, &m_backGroundSelectedBox, &m_frontCross, &m_backGroundBoxDisabled,
                &m_frontCrossDisabled};
    }
    void loadImage(Image& image, const std::string& name, TextureResType texType);
    void imageScaleChangedWithSize(Sprite* renderer);
    void selectedEvent(EventType type);
};

}  // namespace lumo2d::ui
