/*
 * Turns alert views, action sheets and a presented alert controller into one common form, so that
 * painting and input need not know which kind they deal with. visible() builds a new list on each
 * call, copying titles and indexes and binding each button to a closure that taps the source
 * object. layout() then works out rectangles from those values and the window's area, without
 * storing them, and takesKeys() decides from the current first responder.
 */
#include "platform/ui/Overlay.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui {

namespace {

Overlay fromAlertView(const std::shared_ptr<AlertView>& alert) {
    Overlay overlay;
    overlay.title = alert->title();
    overlay.message = alert->message();
    const auto style = alert->alertViewStyle();
    // Two fields for login and password, none for the default style, one for the remaining styles.
    const long fields = style == AlertViewStyle::LoginAndPasswordInput ? 2 : style == AlertViewStyle::Default ? 0 : 1;
    for (long i = 0; i < fields; ++i) {
        overlay.fields.push_back(alert->textFieldAtIndex(i));
    }
    for (long i = 0; i < alert->numberOfButtons(); ++i) {
        overlay.buttons.push_back({alert->buttonTitleAtIndex(i), false, [alert, i] { return alert->tapButton(i); }});
    }
    overlay.cancelButton = alert->cancelButtonIndex();
    overlay.preferredButton =
        alert->firstOtherButtonIndex() >= 0 ? alert->firstOtherButtonIndex() : overlay.cancelButton;
    // The area is set only while the view is in the key window. Otherwise it stays empty and the
    // alert stands over the whole window.
    if (auto over = alert->shownOver(); over && over->window() && over->window() == Application::shared().keyWindow()) {
        overlay.area = over->convertRectToView(over->bounds(), nullptr);
        overlay.over = over;
    }
    return overlay;
}

Overlay fromAlertController(const std::shared_ptr<AlertController>& controller) {
    Overlay overlay;
    overlay.kind =
        controller->preferredStyle() == AlertControllerStyle::Alert ? Overlay::Kind::Alert : Overlay::Kind::Sheet;
    overlay.title = controller->title();
    overlay.message = controller->message();
    overlay.fields = controller->textFields();
    auto actions = controller->actions();
    // The stable partition works on a local copy and keeps the other actions in order: Cancel,
    // Delete, Save becomes Delete, Save, Cancel, with the cancel index 2.
    if (overlay.kind == Overlay::Kind::Sheet) {
        // A sheet's cancel button comes last.
        std::stable_partition(actions.begin(), actions.end(),
                              [](const auto& action) { return action->style() != AlertActionStyle::Cancel; });
    }
    for (const auto& action : actions) {
        // Taken before the push, so it is the index this button is about to get.
        const long index = static_cast<long>(overlay.buttons.size());
        if (action->style() == AlertActionStyle::Cancel) {
            // The first default-style action becomes the preferred one; a destructive action is
            // not chosen. An alert without a default action falls back to its cancel button
            // further down.
            overlay.cancelButton = index;
        } else if (action->style() == AlertActionStyle::Default && overlay.preferredButton < 0) {
            overlay.preferredButton = index;
        }
        // Held weakly, unlike the alert views and sheets: a tap after the controller is gone
        // returns false.
        std::weak_ptr<AlertController> weak = controller;
        overlay.buttons.push_back({action->title(), action->style() == AlertActionStyle::Destructive, [weak, action] {
                                       auto c = weak.lock();
                                       return c && c->tapAction(action);
                                   }});
    }
    if (overlay.kind == Overlay::Kind::Sheet) {
        overlay.preferredButton = -1;
    } else if (overlay.preferredButton < 0) {
        overlay.preferredButton = overlay.cancelButton;
    }
    return overlay;
}

Overlay fromActionSheet(const std::shared_ptr<ActionSheet>& sheet) {
    Overlay overlay;
    overlay.kind = Overlay::Kind::Sheet;
    overlay.title = sheet->title();
    for (long i = 0; i < sheet->numberOfButtons(); ++i) {
        overlay.buttons.push_back({sheet->buttonTitleAtIndex(i), i == sheet->destructiveButtonIndex(),
                                   [sheet, i] { return sheet->tapButton(i); }});
    }
    overlay.cancelButton = sheet->cancelButtonIndex();
    return overlay;
}

}  // namespace

// The order of the pushes is the back-to-front order: sheets, then the alert controller, then
// alerts.
std::vector<Overlay> Overlay::visible() {
    std::vector<Overlay> overlays;
    for (const auto& sheet : ActionSheet::visibleSheets()) {
        overlays.push_back(fromActionSheet(sheet));
    }
    auto window = Application::shared().keyWindow();
    std::shared_ptr<ViewController> top = window ? window->rootViewController() : nullptr;
    // Follows the chain of presented controllers to its end; an alert controller counts only if it
    // is the last one.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    if (auto controller = std::dynamic_pointer_cast<AlertController>(top)) {
        overlays.push_back(fromAlertController(controller));
    }
    for (const auto& alert : Application::shared().visibleAlerts()) {
        overlays.push_back(fromAlertView(alert));
    }
    return overlays;
}

bool Overlay::takesKeys() const {
    if (!area) {
        return true;
    }
    const auto focus = View::currentFirstResponder();
    if (!focus || std::find(fields.begin(), fields.end(), focus) != fields.end()) {
        return true;
    }
    // If the view it stood over no longer exists, the keys stay with the first responder.
    const auto held = over.lock();
    return held && (focus == held || focus->isDescendantOfView(held.get()));
}

// Stacks text, fields and buttons from the top of the panel. With a title 21 high and a message 16
// high the text block is 20 + 21 + 4 + 16 + 20 = 81. Two buttons share one row of 44, so the alert
// is 125 high, and in a 320 by 480 window it starts at x 25, y 177.5.
Overlay::Layout Overlay::layout(const Rect& window) const {
    const Rect area = areaIn(window);
    Layout result;
    const double width = kind == Kind::Alert ? kAlertWidth : std::max(0.0, area.width() - 2 * kSheetMargin);
    const double textWidth = width - 2 * kMargin;
    double text = 20;
    if (!title.empty()) {
        text += GraphicsContext::sizeOfText(title, Font::boldSystemFontOfSize(17), textWidth).height;
    }
    if (!message.empty()) {
        text += 4 + GraphicsContext::sizeOfText(message, Font::systemFontOfSize(13), textWidth).height;
    }
    text += 20;
    // A sheet without text drops the padding too, so its buttons start at the panel's top; an
    // alert keeps its 40 points.
    if (kind == Kind::Sheet && title.empty() && message.empty()) {
        text = 0;
    }
    // Each field takes 38 points, its own 30 and a gap of 8 below.
    const double fieldsHeight = static_cast<double>(fields.size()) * (kFieldHeight + 8);
    const bool sideBySide = kind == Kind::Alert && buttons.size() == 2;
    const double rows = sideBySide ? 1 : static_cast<double>(buttons.size());
    const double height = text + fieldsHeight + rows * kButtonHeight;
    // A sheet is placed from the bottom up: three buttons without text are 132 high, so in a
    // window 480 high the panel starts at y 340.
    result.panel = kind == Kind::Alert
                       ? Rect(area.midX() - width / 2, area.midY() - height / 2, width, height)
                       : Rect(area.x() + kSheetMargin, area.maxY() - kSheetMargin - height, width, height);
    result.textHeight = text;
    const Rect& p = result.panel;
    for (size_t i = 0; i < fields.size(); ++i) {
        result.fields.emplace_back(p.x() + kMargin, p.y() + text + static_cast<double>(i) * (kFieldHeight + 8),
                                   textWidth, kFieldHeight);
    }
    const double top = p.y() + text + fieldsHeight;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const double d = static_cast<double>(i);
        // Side by side, the index 0 or 1 picks the left or right half; otherwise it counts rows
        // down.
        result.buttons.push_back(sideBySide ? Rect(p.x() + width / 2 * d, top, width / 2, kButtonHeight)
                                            : Rect(p.x(), top + kButtonHeight * d, width, kButtonHeight));
    }
    return result;
}

}  // namespace plat::ui
