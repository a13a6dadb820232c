#pragma once
// A button of a toolbar or navigation bar: a title, an image, a system item or a custom view,
// with an action run when it is tapped while enabled. Flexible and fixed spaces only take room.
// The bar showing the item hears of each change to how it looks.

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
    Undo,
    Redo,
    PageCurl,
    None = -1
};

class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const Image> image, BarButtonItemStyle style,
                                                    Action action);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) {
        m_title = title;
        changed();
    }
    const std::shared_ptr<const Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image) {
        m_image = std::move(image);
        changed();
    }
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style) {
        m_style = style;
        changed();
    }
    BarButtonSystemItem systemItem() const { return m_systemItem; }
    const std::shared_ptr<View>& customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) {
        m_enabled = enabled;
        changed();
    }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    // Fixed spaces' width; 0 lets the bar choose.
    double width() const { return m_width; }
    void setWidth(double width) {
        m_width = width;
        changed();
    }
    bool isSpace() const;
    void setAction(Action action) { m_action = std::move(action); }

    // What a tap does: runs the action when enabled. Returns whether it ran.
    bool tap();

    // What runs after each change to how the item looks (the bar that shows it sets it).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed() {
        if (m_changed) {
            m_changed();
        }
    }

    std::string m_title;
    std::shared_ptr<const Image> m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    BarButtonSystemItem m_systemItem = BarButtonSystemItem::None;
    std::shared_ptr<View> m_customView;
    bool m_enabled = true;
    long m_tag = 0;
    double m_width = 0;
    Action m_action;
    std::function<void()> m_changed;
};

}  // namespace plat::ui
