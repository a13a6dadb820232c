#pragma once
// The base of the app's table screens: its view is a table whose data source and delegate it is,
// it rotates by the app's orientation rule, and while the demo receiver is selected it shows the
// demo overlay on its table (demoCallback may come from the sending thread; the overlay is shown
// from the main queue). Unlike the plain base screen it keeps its progress displays when it
// disappears.

#include "app/sending/ZKDemoDataTransmitterDelegate.h"
#include "app/shell/ZKDemoViewOwner.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

class ZKBaseTableViewController : public plat::ui::ViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public ZKDemoDataTransmitterDelegate,
                                  public ZKDemoViewOwner {
public:
    // A table filling the screen, with this screen as its data source and delegate.
    void loadView() override;
    std::shared_ptr<plat::ui::TableView> tableView();

    bool shouldAutorotate() override { return true; }
    unsigned supportedInterfaceOrientations() override;

    void demoCallback() override;
    // Pushes the plain web screen on the demo-mode support page.
    void demoMore() override;

    const std::optional<plat::Image>& startImage() const { return m_startImage; }
    void setStartImage(std::optional<plat::Image> image) { m_startImage = std::move(image); }

    // An empty table until a subclass says otherwise.
    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long) override { return 0; }
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) override;

private:
    std::optional<plat::Image> m_startImage;
};
