#include "app/shell/ZKLumoraEntryStoryboards.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ZKLumoraEntryStoryboards {

namespace {

// Stands where the main screen goes: the app's name on white.
class PlaceholderEntryScreen : public plat::ui::ViewController {
public:
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(plat::Color::whiteColor());
        const auto bounds = view()->bounds();
        auto title = plat::ui::Label::create(plat::ui::Rect(0, bounds.size.height / 2 - 20, bounds.size.width, 40));
        title->setText(plat::Bundle::main().infoString("CFBundleDisplayName").value_or("Lumora"));
        title->setFont(plat::Font::boldSystemFontOfSize(28));
        title->setTextAlignment(plat::TextAlignment::Center);
        view()->addSubview(title);
    }
};

}  // namespace

void registerStoryboards() {
    for (const auto& name : {kPadStoryboard, kPhoneStoryboard}) {
        if (!plat::ui::Storyboard::isRegistered(name)) {
            plat::ui::Storyboard::registerStoryboard(
                name, {kInitialIdentifier,
                       {{kInitialIdentifier, [] { return plat::ui::create<PlaceholderEntryScreen>(); }}}});
        }
    }
}

}  // namespace ZKLumoraEntryStoryboards
