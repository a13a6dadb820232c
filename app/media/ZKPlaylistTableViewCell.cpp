/*
 * Keeps a playlist row's look in step with its selected state. Each change of selection redoes the
 * mark, the background and, if a label is still alive, its text; both state overrides let the base
 * act first and then hide the edit control.
 */
#include "app/media/ZKPlaylistTableViewCell.h"

#include "platform/ui/ImageView.h"

void ZKPlaylistTableViewCell::init() {
    TableViewCell::init();
}

void ZKPlaylistTableViewCell::awakeFromNib() {
    setSelected(false);
    if (auto label = testLabel()) {
        label->setText("The test");
    }
}

void ZKPlaylistTableViewCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    hideEditControls();
    setEditingAccessoryView(plat::ui::ImageView::create(plat::ui::imageNamed(selected ? "checked" : "unchecked")));
    if (auto label = testLabel()) {
        label->setText(selected ? "selected" : "non-selected");
    }
    setBackgroundColor(selected ? plat::Color{0.1, 0.1, 0.1, 0.3} : plat::Color::clearColor());
}

void ZKPlaylistTableViewCell::setEditing(bool editing, bool animated) {
    TableViewCell::setEditing(editing, animated);
    hideEditControls();  // the mark at the right edge stands for it
}

// Has to follow the base's part, which may add or show the control again. It is found by class
// name among the direct subviews only.
void ZKPlaylistTableViewCell::hideEditControls() {
    for (const auto& subview : subviews()) {
        if (subview->className() == "UITableViewCellEditControl") {
            subview->setHidden(true);
        }
    }
}
