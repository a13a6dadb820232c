/*
 * Works the keyboard and the value controls for a test. Typing and key presses go through
 * HostInput, while paste hands its text straight to the first responder. The control calls turn a
 * value or an index into points and leave the touching to drag and tap.
 */
#include "platform/ui/Driver.h"
#include "platform/ui/HostInput.h"

namespace plat::ui::testing {

bool Driver::type(const std::string& text) {
    return HostInput::text(text);
}

bool Driver::paste(const std::string& text) {
    auto focus = View::currentFirstResponder();
    if (focus) {
        focus->insertText(text);
    }
    return focus != nullptr;
}

bool Driver::backspace() {
    return HostInput::backspace();
}

bool Driver::pressReturn() {
    return HostInput::returnKey();
}

bool Driver::pressEscape() {
    return HostInput::escape();
}

bool Driver::pressKey(View::EditKey key) {
    return HostInput::editKey(key);
}

void Driver::slide(const std::shared_ptr<Slider>& slider, double value, bool fling) {
    double y = slider->bounds().midY();
    // The drag starts where the current value lies, not at the track's end, and stays at
    // mid-height.
    drag(slider, {slider->positionForValue(slider->value()), y}, {slider->positionForValue(value), y}, fling, 5);
}

void Driver::pickSegment(const std::shared_ptr<SegmentedControl>& control, long index) {
    Rect segment = control->rectForSegment(index);
    tap(control, Point{segment.midX(), segment.midY()});
}

void Driver::step(const std::shared_ptr<Stepper>& stepper, bool up) {
    const Rect& b = stepper->bounds();
    // The quarter points are the middles of the two halves: with x 0 and width 100, up taps at 75
    // and down at 25.
    tap(stepper, Point{b.x() + b.width() * (up ? 0.75 : 0.25), b.midY()});
}

}  // namespace plat::ui::testing
