/*
 * Loads a table by nib name, registering a plain one first if the name is unknown, and then
 * connects it to its screen.
 */
#include "app/photos/RXTableNib.h"

#include "app/photos/RXNavigationBarInset.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

std::shared_ptr<plat::ui::TableView> RXTableFromNib(const std::string& nibName, void* owner,
                                                    const std::shared_ptr<plat::ui::TableViewDataSource>& dataSource,
                                                    const std::shared_ptr<plat::ui::TableViewDelegate>& delegate,
                                                    double rowHeight) {
    if (!plat::ui::Nib::isRegistered(nibName)) {
        // The builder ignores the owner it is given; the connections are made below, on the loaded
        // table.
        plat::ui::Nib::registerNib(nibName, [](void*) {
            return std::vector<std::shared_ptr<plat::ui::View>>{
                plat::ui::TableView::create(plat::ui::Screen::mainScreen().bounds())};
        });
    }
    // The first view of the nib must be a table. The cast result is used without a test, so a name
    // already registered for something else would not work here.
    auto table = std::dynamic_pointer_cast<plat::ui::TableView>(plat::ui::Nib::loadNibNamed(nibName, owner).front());
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    table->setRowHeight(rowHeight);
    RXInsetBelowNavigationBar(*table);
    return table;
}
