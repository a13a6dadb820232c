/*
 * Turns touches and typed text into the browser protocol's mouse and key events, sent through
 * m_send. One finger at a time acts as the left button: touching down only moves the mouse there,
 * and the press waits until the finger has dragged far enough or lifts. m_start stays in view
 * points for measuring the drag, while m_last holds the page position that every mouse event
 * carries. Text, editing keys and Return all end in press, except text of several characters,
 * which is inserted whole.
 */
#include "platform/web/PageInput.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TextRange.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace plat::web {

namespace {

constexpr int kControlModifier = 2;  // the protocol's bit for Ctrl

ui::Point toCss(const ui::Point& at, double pageScale) {
    // At scale 2 the view point 200, 100 is 100, 50 on the page. A scale of zero or less counts as
    // 1.
    const double scale = pageScale > 0 ? pageScale : 1.0;
    return {at.x / scale, at.y / scale};
}

}  // namespace

std::shared_ptr<ui::Touch> PageInput::finger(const ui::Touches& touches) const {
    auto held = m_finger.lock();
    // Null when the followed finger has gone or is not among these touches, so other fingers
    // change nothing.
    return held && std::find(touches.begin(), touches.end(), held) != touches.end() ? held : nullptr;
}

void PageInput::mouse(const char* type, long clickCount) {
    const std::string kind = type;
    plat::Value params(Json::objectValue);
    params["type"] = kind;
    params["x"] = m_last.x;
    params["y"] = m_last.y;
    params["button"] = kind == "mouseMoved" && !m_pressed ? "none" : "left";
    // Follows m_pressed, so callers set it before they send: a press reports the button as down, a
    // release as up, though both name the left button.
    params["buttons"] = m_pressed ? 1 : 0;
    params["clickCount"] = Json::Int64(clickCount);
    m_send("Input.dispatchMouseEvent", params);
}

void PageInput::pressButton() {
    m_pressed = true;
    mouse("mousePressed", m_clickCount);
}

void PageInput::touchesBegan(const ui::Touches& touches, const ui::View& view, double pageScale) {
    // A second finger is ignored while the first is still followed.
    if (!m_finger.expired() || touches.empty()) {
        return;
    }
    const auto& touch = touches.front();
    m_finger = touch;
    m_start = touch->locationInView(&view);
    m_last = toCss(m_start, pageScale);
    // The count is kept for both press and release, so a second tap arrives as a double click. It
    // is at least 1, even if the touch reports no taps.
    m_clickCount = std::max(1L, touch->tapCount());
    m_pressed = false;
    mouse("mouseMoved", 0);
}

void PageInput::touchesMoved(const ui::Touches& touches, const ui::View& view, double pageScale) {
    auto touch = finger(touches);
    if (!touch) {
        return;
    }
    const ui::Point at = touch->locationInView(&view);
    if (!m_pressed) {
        // Measured in view points, so the distance needed does not change with the page's zoom.
        if (std::hypot(at.x - m_start.x, at.y - m_start.y) < ui::PanGestureRecognizer::kHysteresis) {
            return;
        }
        // m_last still holds the starting point here; updating it first would begin the drag too
        // far along.
        pressButton();  // where the drag began
    }
    m_last = toCss(at, pageScale);
    mouse("mouseMoved", 0);
}

void PageInput::touchesEnded(const ui::Touches& touches, const ui::View& view, double pageScale) {
    auto touch = finger(touches);
    if (!touch) {
        return;
    }
    m_finger.reset();
    if (!m_pressed) {
        pressButton();  // a tap: down and up where it came down (a finger wobbles)
    } else {
        // After a drag the release belongs where the finger lifted.
        m_last = toCss(touch->locationInView(&view), pageScale);
    }
    m_pressed = false;
    mouse("mouseReleased", m_clickCount);
}

void PageInput::touchesCancelled(const ui::Touches& touches) {
    if (!finger(touches)) {
        return;
    }
    m_finger.reset();
    // A finger that never pressed leaves nothing to undo. Otherwise the button is released at the
    // last known position, so the page does not think it is still held.
    if (m_pressed) {
        m_pressed = false;
        mouse("mouseReleased", m_clickCount);
    }
}

void PageInput::press(const Key& key) {
    plat::Value params(Json::objectValue);
    // A key without text, such as an arrow, goes as a raw press; Return carries a carriage return
    // and so goes as a key with text.
    params["type"] = key.text.empty() ? "rawKeyDown" : "keyDown";
    params["key"] = key.key;
    params["code"] = key.code;
    params["windowsVirtualKeyCode"] = key.virtualKeyCode;
    params["nativeVirtualKeyCode"] = key.virtualKeyCode;
    params["modifiers"] = key.modifiers;
    if (!key.text.empty()) {
        params["text"] = key.text;
        params["unmodifiedText"] = key.text;
    }
    if (key.command) {
        params["commands"].append(key.command);
    }
    m_send("Input.dispatchKeyEvent", params);
    // The release repeats the key and its modifiers, but neither text nor command, which belong to
    // the press.
    plat::Value up(Json::objectValue);
    up["type"] = "keyUp";
    up["key"] = key.key;
    up["code"] = key.code;
    up["windowsVirtualKeyCode"] = key.virtualKeyCode;
    up["nativeVirtualKeyCode"] = key.virtualKeyCode;
    up["modifiers"] = key.modifiers;
    m_send("Input.dispatchKeyEvent", up);
}

void PageInput::text(const std::string& utf8) {
    const auto keys = ui::codePoints(utf8);
    // Several characters at once, as from a paste or an input method, have no single key. Empty
    // text sends nothing.
    if (keys.size() != 1) {
        if (!utf8.empty()) {
            plat::Value params(Json::objectValue);
            params["text"] = utf8;
            m_send("Input.insertText", params);
        }
        return;
    }
    const std::string& key = keys.front();
    // Letters, digits and the space have key codes of their own; other keys only their text.
    int code = 0;
    // Both a and A give 65, 7 gives 55 and the space 32, while é is two bytes long and keeps 0.
    // The cast matters because isalnum is undefined for negative values.
    if (key.size() == 1 && (std::isalnum(static_cast<unsigned char>(key[0])) || key[0] == ' ')) {
        code = std::toupper(static_cast<unsigned char>(key[0]));
    }
    press({key.c_str(), "", code, key});
}

void PageInput::backspace() {
    press({"Backspace", "Backspace", 8, ""});
}

void PageInput::returnKey() {
    press({"Enter", "Enter", 13, "\r"});
}

void PageInput::editKey(ui::View::EditKey key) {
    // Select all is sent as Ctrl+A and also names the editing command. A key not in this table
    // sends nothing.
    static const std::pair<ui::View::EditKey, Key> kEditKeys[] = {
        {ui::View::EditKey::deleteForward, {"Delete", "Delete", 46, ""}},
        {ui::View::EditKey::left, {"ArrowLeft", "ArrowLeft", 37, ""}},
        {ui::View::EditKey::right, {"ArrowRight", "ArrowRight", 39, ""}},
        {ui::View::EditKey::home, {"Home", "Home", 36, ""}},
        {ui::View::EditKey::end, {"End", "End", 35, ""}},
        {ui::View::EditKey::selectAll, {"a", "KeyA", 65, "", kControlModifier, "selectAll"}},
    };
    for (const auto& [edit, pressed] : kEditKeys) {
        if (edit == key) {
            press(pressed);
        }
    }
}

}  // namespace plat::web
