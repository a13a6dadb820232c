#pragma once
// A person's finger and keys on a page, as the browser's input events, the way a handset's
// browser gives them. One finger is the left mouse button: the pointer moves to it as it comes
// down; a tap presses and lets go where it came down as it lifts, and counts its clicks (a double
// tap is a double click). A finger that moves past the scroll view's drag distance is a drag,
// which the scroll view's pan takes first to scroll the page: the page then sees only the pointer
// move. Where nothing takes it, the button goes down where the drag began and follows the finger.
// Keys are what the view takes as first responder: text, backspace, return and the editing keys.
//
// Points are the view's; the page takes CSS pixels of what it shows, so they are divided by the
// page scale. Everything is sent at once and never waited for: the browser queues the events in
// order and the page acts on them, also while it loads.

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::web {

class PageInput {
public:
    // Sends a command of the page's session without waiting for its answer.
    using Sender = std::function<void(const std::string& method, const plat::Value& params)>;

    explicit PageInput(Sender send) : m_send(std::move(send)) {}

    // The touches a view got, with the page scale at the time. The first finger down is the
    // button; others are ignored until it lifts.
    void touchesBegan(const ui::Touches& touches, const ui::View& view, double pageScale);
    void touchesMoved(const ui::Touches& touches, const ui::View& view, double pageScale);
    void touchesEnded(const ui::Touches& touches, const ui::View& view, double pageScale);
    // Something else took the finger (the scroll view's drag).
    void touchesCancelled(const ui::Touches& touches);

    // One key per code point; text other than a single code point goes in as it is.
    void text(const std::string& utf8);
    void backspace();
    void returnKey();
    void editKey(ui::View::EditKey key);

private:
    struct Key {
        const char* key;
        const char* code;
        int virtualKeyCode;
        std::string text;
        int modifiers = 0;
        const char* command = nullptr;  // an editing command the key stands for
    };

    // The finger that holds the button, if among the touches.
    std::shared_ptr<ui::Touch> finger(const ui::Touches& touches) const;
    void mouse(const char* type, long clickCount);
    void pressButton();
    void press(const Key& key);

    Sender m_send;
    std::weak_ptr<ui::Touch> m_finger;  // the finger that works the button
    bool m_pressed = false;             // the button is down
    ui::Point m_start;                  // in view points
    ui::Point m_last;                   // CSS pixels: where the pointer is
    long m_clickCount = 0;
};

}  // namespace plat::web
