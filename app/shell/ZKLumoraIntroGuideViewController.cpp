/*
 * Shows a short setup guide as full-screen pages that are swiped sideways, with a page control
 * below them. The page records are filled from a fixed table during init, which must come before
 * viewDidLoad because the page count is taken from them. loadView builds the views and viewDidLoad
 * connects them to this controller, which then supplies the cells and moves the page control as
 * the user scrolls. The start button on the last page stores a flag in the user defaults and
 * dismisses the guide.
 */
#include "app/shell/ZKLumoraIntroGuideViewController.h"

#include "app/receivers/ImageLookup.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

#include <cmath>

namespace {

// One page as fixed data. The text goes through localization before it is shown, and one of the
// two pictures is chosen by device type. Only the last page shows the button, so the guide is
// finished from there.
struct IntroGuidePage {
    const char* text;
    const char* phoneImage;
    const char* padImage;
    bool buttonHidden;
};

const IntroGuidePage kIntroGuidePages[] = {
    {"Connect your iPhone/iPad to the SSID shown on top of the display through iOS Setting", "phone_guide_01_ios",
     "pad_guide_01_ios", true},
    {"Password is also shown on top of the display", "phone_guide_01_2", "pad_guide_01_2", true},
    {"Connect this product to the nearby internet access point through remote controller", "phone_guide_02",
     "pad_guide_02", true},
    {"After connection, please start and enjoy Lumoraing", "phone_guide_03", "pad_guide_03_2", false},
};

// The page cell: picture, text and start button, found by tag, laid out at the cell's size
// whenever it changes (a new cell is filled in before the collection view sizes it).
class IntroGuidePageCell : public plat::ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;

    // The picture takes all but the lowest 200 points, which hold the text and the button. In a
    // 320 by 568 cell the picture ends at 368, the text covers 368 to 448, and the button starts
    // at x 80, y 458. It ends 66 points above the bottom, just clear of the page control, which
    // begins at 60.
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        const auto bounds = contentView()->bounds();
        if (auto text = viewWithTag(ZKLumoraIntroGuideViewController::kTextTag)) {
            text->setFrame({20, bounds.height() - 200, bounds.width() - 40, 80});
        }
        if (auto picture = viewWithTag(ZKLumoraIntroGuideViewController::kImageTag)) {
            picture->setFrame({0, 0, bounds.width(), bounds.height() - 200});
        }
        if (auto start = viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag)) {
            start->setFrame({bounds.width() / 2 - 80, bounds.height() - 110, 160, 44});
        }
    }
};

// Builds an empty page cell. The tags are the only link to its views: both layoutSubviews and the
// code that fills the cell look them up that way.
std::shared_ptr<plat::ui::CollectionViewCell> makeIntroGuideCell(
    const std::weak_ptr<ZKLumoraIntroGuideViewController>& owner) {
    auto cell = plat::ui::create<IntroGuidePageCell>();
    cell->setReuseIdentifier(ZKLumoraIntroGuideViewController::kCellIdentifier);
    const auto mask = plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight;
    auto picture = plat::ui::ImageView::create();
    picture->setTag(ZKLumoraIntroGuideViewController::kImageTag);
    picture->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    picture->setAutoresizingMask(mask);
    auto text = plat::ui::Label::create();
    text->setTag(ZKLumoraIntroGuideViewController::kTextTag);
    text->setTextAlignment(plat::TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setTextColor(plat::Color::whiteColor());  // on the guide's black
    auto start = plat::ui::Button::create();
    start->setTag(ZKLumoraIntroGuideViewController::kStartButtonTag);
    start->setTitle(plat::localized("Start"), plat::ui::ControlStateNormal);
    // The screen holds the collection view, which holds the cells and their buttons. A strong
    // pointer to the screen in this handler would close that circle and keep all of them alive.
    start->addTarget(
        [owner](plat::ui::Control&) {
            if (auto screen = owner.lock()) {
                screen->startButtonClicked();
            }
        },
        plat::ui::ControlEventTouchUpInside);
    for (const auto& view : std::initializer_list<std::shared_ptr<plat::ui::View>>{picture, text, start}) {
        cell->contentView()->addSubview(view);
    }
    return cell;
}

}  // namespace

// Can be called repeatedly; only the first call registers. The same name identifies the
// storyboard, its initial controller and the factory, and the last two must agree for the
// controller to be found. The factory makes a new controller each time it runs.
void ZKLumoraIntroGuideViewController::registerStoryboards() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardName;
    layout.factories[kStoryboardName] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKLumoraIntroGuideViewController>());
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardName, layout);
}

void ZKLumoraIntroGuideViewController::init() {
    ZKBaseViewController::init();
    commonInit();
}

void ZKLumoraIntroGuideViewController::commonInit() {
    // Cleared first, so that running this again rebuilds the pages instead of adding them a second
    // time.
    m_rowObjects.clear();
    m_imageNames.clear();
    const bool pad = plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
    for (const auto& page : kIntroGuidePages) {
        setupRowObjectWithText(plat::localized(page.text), pad ? page.padImage : page.phoneImage, page.buttonHidden);
    }
}

// Adds to both lists together, so an index means the same page in each. A picture that isn't found
// still leaves a page with its text.
void ZKLumoraIntroGuideViewController::setupRowObjectWithText(const std::string& text, const std::string& imageName,
                                                              bool buttonHidden) {
    m_rowObjects.emplace_back(ImageLookup::imageNamed(imageName, ""), text, buttonHidden);
    m_imageNames.push_back(imageName);
}

void ZKLumoraIntroGuideViewController::loadView() {
    const auto bounds = plat::ui::Screen::mainScreen().bounds();
    auto root = plat::ui::View::create(bounds);
    root->setBackgroundColor(plat::Color::blackColor());
    auto layout = std::make_shared<plat::ui::CollectionViewFlowLayout>();
    layout->scrollDirection = plat::ui::CollectionViewScrollDirection::Horizontal;
    // Without gaps a page is exactly one view width, which both the paging and the calculation in
    // scrollViewDidScroll rely on.
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    m_collectionView = plat::ui::CollectionView::create(root->bounds(), layout);
    m_collectionView->setPagingEnabled(true);
    m_collectionView->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    root->addSubview(m_collectionView);
    m_pager = plat::ui::PageControl::create({0, bounds.height() - 60, bounds.width(), 30});
    m_pager->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleTopMargin);
    // Added after the collection view so that it lies on top of the pages. Its flexible top margin
    // keeps it at the bottom when the height changes.
    root->addSubview(m_pager);
    setView(root);
}

void ZKLumoraIntroGuideViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZKLumoraIntroGuideViewController>(shared_from_this());
    // The factory is stored in the collection view that this screen owns, so it holds the screen
    // weakly. It is registered before the data source is set, as cells are dequeued under this
    // identifier.
    m_collectionView->registerClass(kCellIdentifier, [weak = std::weak_ptr<ZKLumoraIntroGuideViewController>(self)] {
        return makeIntroGuideCell(weak);
    });
    m_collectionView->setDataSource(self);
    m_collectionView->setDelegate(self);
    // The page control only displays the position; pages are changed by swiping.
    m_pager->setEnabled(false);
    m_pager->setNumberOfPages(static_cast<long>(m_rowObjects.size()));
}

long ZKLumoraIntroGuideViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, long) {
    return static_cast<long>(m_rowObjects.size());
}

// Cells are reused, so text, picture and button state are set for each page, and a missing picture
// clears the old one. A row outside the list makes at() throw.
std::shared_ptr<plat::ui::CollectionViewCell> ZKLumoraIntroGuideViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& path) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    const auto& record = m_rowObjects.at(static_cast<size_t>(path.row));
    if (auto text = std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(kTextTag))) {
        text->setText(record.name());
    }
    if (auto picture = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(kImageTag))) {
        picture->setImage(record.icon() ? std::make_shared<const plat::Image>(*record.icon()) : nullptr);
    }
    if (auto start = cell->viewWithTag(kStartButtonTag)) {
        // The record's flag is the page's buttonHidden value.
        start->setHidden(record.isFlagged());
    }
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
}

// Each page fills the view, and its size is read afresh on every call, so it follows a change of
// bounds.
std::optional<plat::ui::Size> ZKLumoraIntroGuideViewController::collectionViewLayoutSizeForItemAtIndexPath(
    plat::ui::CollectionView&, plat::ui::CollectionViewFlowLayout&, const plat::ui::IndexPath&) {
    return view()->bounds().size;
}

void ZKLumoraIntroGuideViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
    const double width = scrollView.frame().width();
    // A view not yet laid out has no width, and the division below would fail to give a page.
    if (width <= 0) {
        return;
    }
    // The page control clamps what falls outside its range.
    m_pager->setCurrentPage(static_cast<long>(std::trunc((scrollView.contentOffset().x - width / 2) / width + 1)));
}

// The flag is stored before the dismissal begins, so it doesn't depend on the animation finishing.
void ZKLumoraIntroGuideViewController::startButtonClicked() {
    plat::UserDefaults::standard().setBool(true, kZKGettingStartInstalled);
    dismissViewControllerAnimated(true);
}
