/*
 * Shows the cloud storage screen and leads a document from the button to the viewer. A tap
 * presents the document menu, the menu hands back a picker, and the picker hands back a URL whose
 * viewer is pushed from the main queue. The screen is the delegate of both the menu and the
 * picker, and both take their popover anchor from the same helper.
 */
#include "app/documents/ZKCloudStroageListViewController.h"

#include "app/documents/ZKDocumentViewerOpening.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/core/DispatchQueue.h"
#include "platform/documents/DocumentProvider.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/View.h"

namespace {

// The storyboard's layout of the screen, on the white of the app's lists: a wide blue button near
// the top, the explanation in dark text below it.
void layOutCloudStorageScreen(ZKCloudStroageListViewController& screen) {
    auto view = screen.view();
    view->setBackgroundColor(plat::Color::whiteColor());
    const double width = view->bounds().size.width;
    const unsigned centred = plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleRightMargin;
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    // Centres the 280 wide button: in a view 320 wide it starts at 320 / 2 - 140 = 20 and ends at
    // 300. The flexible margins keep it centred when the width changes.
    button->setFrame({width / 2 - 140, 40, 280, 50});
    button->setAutoresizingMask(centred);
    button->setBackgroundColor(plat::Color{0.0, 0.36, 0.8, 1});
    button->layer()->setCornerRadius(8);
    button->setFont(plat::Font::boldSystemFontOfSize(18));
    button->setTitleColor(plat::Color::whiteColor(), plat::ui::ControlStateNormal);
    button->setTitle(plat::localized("Pick a Document"), plat::ui::ControlStateNormal);
    // The screen's view holds the button and so this block; a strong pointer to the screen would
    // close a cycle and keep it alive.
    button->addTarget(
        [weak = std::weak_ptr<plat::ui::ViewController>(screen.shared_from_this())](plat::ui::Control&) {
            if (auto owner = std::dynamic_pointer_cast<ZKCloudStroageListViewController>(weak.lock())) {
                owner->pickDocument();
            }
        },
        plat::ui::ControlEventTouchUpInside);
    view->addSubview(button);
    // Starts 20 below the button, which ends at 40 + 50 = 90, and leaves 20 free on each side.
    auto text = plat::ui::TextView::create({20, 110, width - 40, 120});
    text->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth);
    text->setEditable(false);
    text->setFont(plat::Font::systemFontOfSize(17));
    text->setTextColor(plat::Color{0.2, 0.2, 0.2, 1});
    text->setText(
        plat::localized("Pick a picture or an old-style Word (.doc), Excel (.xls) or PowerPoint (.ppt) document "
                        "from a cloud storage service to show it on your receiver."));
    view->addSubview(text);
    // The screen keeps both outlets weakly, so it is their place in the view that keeps them alive
    // once this function returns.
    screen.setPickDocumentButton(button);
    screen.setTextView(text);
}

}  // namespace

// The registered block makes a new screen each time it is called.
void ZKCloudStroageListViewController::registerStoryboard() {
    ZKLumoraEntryStoryboards::registerSingleScreen(kStoryboardIdentifier, [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKCloudStroageListViewController>());
    });
}

// Works only while a shared pointer owns the screen, so it must not be called from a constructor.
std::shared_ptr<ZKCloudStroageListViewController> ZKCloudStroageListViewController::self() {
    return std::dynamic_pointer_cast<ZKCloudStroageListViewController>(shared_from_this());
}

void ZKCloudStroageListViewController::loadView() {
    // The button and the text lie below the bar.
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    // The base class goes first, because the layout reads the width of the view and adds to it.
    ZKBaseViewControllerInTabbarController::loadView();
    layOutCloudStorageScreen(*this);
}

void ZKCloudStroageListViewController::viewDidLoad() {
    ZKBaseViewControllerInTabbarController::viewDidLoad();
    if (auto text = textView()) {
        text->setScrollEnabled(false);
        text->setScrollEnabled(true);
    }
    navigationItem().setTitle(plat::localized("Cloud Storage"));
}

// The image type covers many formats, while the other three each name one old binary format;
// .docx, .xlsx and .pptx have types of their own and are not in the list.
std::vector<std::string> ZKCloudStroageListViewController::UTIs() const {
    return {plat::documents::kUTTypeImage, "com.microsoft.word.doc", "com.microsoft.excel.xls",
            "com.microsoft.powerpoint.ppt"};
}

// The button's frame can serve as the source rectangle because the button lies directly in view(),
// the source view. Inside another container its frame would first have to be converted.
void ZKCloudStroageListViewController::anchorAtButton(plat::ui::ViewController& presented) {
    auto popover = presented.popoverPresentationController();
    popover->setSourceView(view());
    if (auto button = pickDocumentButton()) {
        popover->setSourceRect(button->frame());
    }
}

// The delegate and the anchor are set before the menu is presented, so that both are in place when
// it appears.
void ZKCloudStroageListViewController::pickDocument() {
    auto menu =
        plat::documents::DocumentMenuViewController::create(UTIs(), plat::documents::DocumentPickerMode::Import);
    menu->setDelegate(std::static_pointer_cast<plat::documents::DocumentMenuDelegate>(self()));
    anchorAtButton(*menu);
    presentViewController(menu, true);
}

// Choosing in the menu yields only a picker; it has to be given its delegate and presented here
// before the user can choose a file.
void ZKCloudStroageListViewController::documentMenuDidPickDocumentPicker(
    plat::documents::DocumentMenuViewController&,
    std::shared_ptr<plat::documents::DocumentPickerViewController> documentPicker) {
    documentPicker->setDelegate(std::static_pointer_cast<plat::documents::DocumentPickerDelegate>(self()));
    anchorAtButton(*documentPicker);
    presentViewController(documentPicker, true);
}

void ZKCloudStroageListViewController::documentPickerDidPickDocumentAtURL(
    plat::documents::DocumentPickerViewController&, const plat::URL& url) {
    // The push waits until this callback has returned. The URL is copied because the reference may
    // not last that long, and the weak pointer lets a screen closed in the meantime go without
    // opening a viewer.
    plat::DispatchQueue::main().async([weak = std::weak_ptr<ZKCloudStroageListViewController>(self()), url] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        ZKDocumentViewerOpening::pushViewer(screen->navigationController(), url);
    });
}
