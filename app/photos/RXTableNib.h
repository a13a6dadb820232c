#pragma once
// The album picker's screens each take their table from a nib of their own name: a table the
// size of the screen, registered on first use, wired to the screen and starting below the
// navigation bar.

#include "platform/ui/TableView.h"

#include <memory>
#include <string>

std::shared_ptr<plat::ui::TableView> RXTableFromNib(const std::string& nibName, void* owner,
                                                    const std::shared_ptr<plat::ui::TableViewDataSource>& dataSource,
                                                    const std::shared_ptr<plat::ui::TableViewDelegate>& delegate,
                                                    double rowHeight);
