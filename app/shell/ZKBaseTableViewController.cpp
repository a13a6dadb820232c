#include "app/shell/ZKBaseTableViewController.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/shell/ZKWebPageScreen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Zorkon.h"

void ZKBaseTableViewController::loadView() {
    auto table = plat::ui::TableView::create(plat::ui::Screen::mainScreen().bounds());
    auto self = std::static_pointer_cast<ZKBaseTableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
    setView(table);
}

std::shared_ptr<plat::ui::TableView> ZKBaseTableViewController::tableView() {
    return std::dynamic_pointer_cast<plat::ui::TableView>(view());
}

unsigned ZKBaseTableViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}

void ZKBaseTableViewController::demoCallback() {
    plat::DispatchQueue::main().async([weak = std::weak_ptr<ZKBaseTableViewController>(
                                           std::static_pointer_cast<ZKBaseTableViewController>(shared_from_this()))] {
        if (auto self = weak.lock()) {
            self->showDemoOverlay(self->view());
        }
    });
}

void ZKBaseTableViewController::demoMore() {
    auto navigation = navigationController();
    if (!navigation || !plat::ui::Storyboard::isRegistered(ZKWebPageScreen::kStoryboardName)) {
        return;
    }
    auto screen =
        plat::ui::Storyboard::storyboardWithName(ZKWebPageScreen::kStoryboardName)->instantiateInitialViewController();
    if (auto page = std::dynamic_pointer_cast<ZKWebPageScreen>(screen)) {
        page->setUrl(ZKFunctionURLs::demoModeSupportURLViaApp(
            plat::ui::Device::currentDevice().identifierForVendor(),
            plat::Bundle::main().infoString("CFBundleShortVersionString").value_or("")));
    }
    navigation->pushViewController(screen, true);
}

std::shared_ptr<plat::ui::TableViewCell> ZKBaseTableViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
    return plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Default, "");
}
