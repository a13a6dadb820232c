/*
 * Keeps a button's titles, colours and images in one table per kind, keyed by control state. The
 * setters write one entry and ask for a redraw; the getters resolve a state through lookup(), so
 * all kinds fall back alike.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto button = create();
    button->m_type = type;
    return button;
}

std::shared_ptr<Button> Button::create(const Rect& frame) {
    return ui::create<Button>(frame);
}

// Tries the exact state, then the selected entry if that bit is set, then the normal entry, and
// finally a default value. For selected plus another bit, with only normal and selected entries,
// the selected one is returned. An entry holding a null image still counts as found and stops the
// search.
template <class T>
T Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
    if (auto found = table.find(state); found != table.end()) {
        return found->second;
    }
    if (state & ControlStateSelected) {
        if (auto selected = table.find(ControlStateSelected); selected != table.end()) {
            return selected->second;
        }
    }
    auto normal = table.find(ControlStateNormal);
    return normal == table.end() ? T{} : normal->second;
}

std::string Button::titleForState(unsigned state) const {
    return lookup(m_titles, state);
}

void Button::setTitle(const std::string& title, unsigned state) {
    m_titles[state] = title;
    setNeedsDisplay();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    // Checked first because lookup() would return a default Color when nothing is set, which a
    // caller could not tell from a chosen one.
    if (m_titleColors.count(state) || m_titleColors.count(ControlStateNormal)) {
        return lookup(m_titleColors, state);
    }
    return std::nullopt;
}

void Button::setTitleColor(const Color& color, unsigned state) {
    m_titleColors[state] = color;
    setNeedsDisplay();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const {
    return lookup(m_images, state);
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
    m_images[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const {
    return lookup(m_backgrounds, state);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
    m_backgrounds[state] = std::move(image);
    setNeedsDisplay();
}

}  // namespace plat::ui
