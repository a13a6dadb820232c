/*
 * Builds a screen whose whole view is one table and which answers that table's questions itself,
 * so a subclass gets a working list by overriding the row methods. The demo and orientation
 * methods only forward to shared code.
 */
#include "app/shell/ZKBaseTableViewController.h"

#include "app/receivers/Zorkon.h"
#include "platform/ui/Screen.h"

void ZKBaseTableViewController::loadView() {
    auto table = plat::ui::TableView::create(plat::ui::Screen::mainScreen().bounds());
    auto self = std::static_pointer_cast<ZKBaseTableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
    setView(table);
}

// Null when the screen's view is not a table, because the cast is checked at run time.
std::shared_ptr<plat::ui::TableView> ZKBaseTableViewController::tableView() {
    return std::dynamic_pointer_cast<plat::ui::TableView>(view());
}

unsigned ZKBaseTableViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}

void ZKBaseTableViewController::demoCallback() {
    showDemoOverlayOnMainQueue(shared_from_this());
}

void ZKBaseTableViewController::demoMore() {
    pushDemoModeSupportPage(*this);
}

std::shared_ptr<plat::ui::TableViewCell> ZKBaseTableViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
    // A blank cell that subclasses can fall back on for a row they cannot fill.
    return plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Default, "");
}
