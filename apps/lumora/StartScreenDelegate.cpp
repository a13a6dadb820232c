/*
 * Builds the whole start screen in code at launch, as one centred column measured from the
 * screen's bounds. The views go into a plain controller's view first, and the window that takes
 * the controller is shown last. After that the button's handler does the work, copying the field's
 * text to the label and the log.
 */
#include "apps/lumora/StartScreenDelegate.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

using namespace plat::ui;

bool StartScreenDelegate::applicationDidFinishLaunchingWithOptions(Application&, const plat::Value&) {
    const Rect bounds = Screen::mainScreen().bounds();
    auto controller = ViewController::create();
    auto view = controller->view();
    view->setBackgroundColor(plat::Color::whiteColor());
    // At most 400 wide, with 20 left free on each side: a 1024 wide screen gives width 400 and x
    // 312, a 360 wide one gives 320 and 20.
    const double width = std::min(400.0, bounds.width() - 40);
    const double x = (bounds.width() - width) / 2;

    auto title = Label::create(Rect(x, 60, width, 40));
    title->setText("Lumora");
    title->setFont(plat::Font::boldSystemFontOfSize(28));
    title->setTextAlignment(plat::TextAlignment::Center);
    view->addSubview(title);

    auto field = TextField::create(Rect(x, 130, width, 36));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder(plat::localized("Type here"));
    view->addSubview(field);

    auto shown = Label::create(Rect(x, 240, width, 30));
    shown->setTextAlignment(plat::TextAlignment::Center);
    view->addSubview(shown);

    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(x + (width - 160) / 2, 185, 160, 40));
    button->setTitle(plat::localized("Show"), ControlStateNormal);
    // Weak, so the button's handler does not keep the other two views alive; when either is gone,
    // a tap does nothing.
    std::weak_ptr<TextField> weakField = field;
    std::weak_ptr<Label> weakShown = shown;
    button->addTarget(
        [weakField, weakShown](Control&) {
            auto f = weakField.lock();
            auto s = weakShown.lock();
            if (f && s) {
                s->setText(f->text());
                plat::log("lumora: shown \"" + f->text() + "\"");
            }
        },
        ControlEventTouchUpInside);
    view->addSubview(button);

    // Kept in the member because a local pointer would end with this method.
    m_window = Window::create(bounds);
    m_window->setRootViewController(controller);
    m_window->makeKeyAndVisible();
    return true;
}
