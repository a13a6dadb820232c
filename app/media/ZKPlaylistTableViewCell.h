#pragma once
// A row of the playlist editing tables: a checked or unchecked mark at the right edge in place of
// the edit control's circle, which it hides, and a faint background while selected.

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class ZKPlaylistTableViewCell : public plat::ui::TableViewCell {
public:
    ZKPlaylistTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
        : TableViewCell(style, std::move(reuseIdentifier)) {}
    void init() override;

    std::shared_ptr<plat::ui::Label> testLabel() const { return m_testLabel.lock(); }
    void setTestLabel(const std::shared_ptr<plat::ui::Label>& label) { m_testLabel = label; }

    void awakeFromNib();
    void setSelected(bool selected, bool animated = false) override;
    void setEditing(bool editing, bool animated = false) override;

private:
    void hideEditControls();

    std::weak_ptr<plat::ui::Label> m_testLabel;
};
