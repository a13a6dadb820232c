#pragma once
// A control with a title, title colour, image and background image per state. A state with none
// of its own shows the selected state's when the button is selected, else the normal state's; a
// disabled button draws an image that is not its disabled state's own faded.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    static std::shared_ptr<Button> create(const Rect& frame = {});

    using Control::Control;
    std::string className() const override { return "UIButton"; }

    ButtonType buttonType() const { return m_type; }
    std::string titleForState(unsigned state) const;
    void setTitle(const std::string& title, unsigned state);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setTitleColor(const Color& color, unsigned state);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state);
    // What the button shows now.
    std::string currentTitle() const { return titleForState(state()); }
    // Whether the state has an image of its own.
    bool hasImageForState(unsigned state) const { return m_images.count(state) != 0; }
    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }

private:
    template <class T>
    static T lookup(const std::map<unsigned, T>& table, unsigned state);

    ButtonType m_type = ButtonType::Custom;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<const Image>> m_images;
    std::map<unsigned, std::shared_ptr<const Image>> m_backgrounds;
    Font m_font = Font::systemFontOfSize(15);
};

}  // namespace plat::ui
