#include "platform/ui/Driver.h"
#include "platform/ui/TextRange.h"

namespace plat::ui::testing {

namespace {

template <class F>
bool toFocus(F&& key) {
    auto focus = View::currentFirstResponder();
    if (focus) {
        key(*focus);
    }
    return focus != nullptr;
}

}  // namespace

bool Driver::type(const std::string& text) {
    return toFocus([&](View& v) {
        for (const auto& key : codePoints(text)) {
            v.insertText(key);
        }
    });
}

bool Driver::paste(const std::string& text) {
    return toFocus([&](View& v) { v.insertText(text); });
}

bool Driver::backspace() {
    return toFocus([](View& v) { v.deleteBackward(); });
}

bool Driver::pressReturn() {
    return toFocus([](View& v) { v.insertReturn(); });
}

void Driver::slide(const std::shared_ptr<Slider>& slider, double value, bool fling) {
    double y = slider->bounds().midY();
    drag(slider, {slider->positionForValue(slider->value()), y}, {slider->positionForValue(value), y}, fling, 5);
}

void Driver::pickSegment(const std::shared_ptr<SegmentedControl>& control, long index) {
    Rect segment = control->rectForSegment(index);
    tap(control, Point{segment.midX(), segment.midY()});
}

void Driver::step(const std::shared_ptr<Stepper>& stepper, bool up) {
    const Rect& b = stepper->bounds();
    tap(stepper, Point{b.x() + b.width() * (up ? 0.75 : 0.25), b.midY()});
}

}  // namespace plat::ui::testing
