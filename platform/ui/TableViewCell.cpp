/*
 * Builds a table row's view and arranges its parts: a content view with image and labels, an
 * accessory at the right, and an edit control while editing. Setters record state, attach or
 * detach the views that depend on it and request layout or drawing where needed. layoutSubviews()
 * then derives the frames from that state. init() must run before layout, because it creates the
 * content view, image view and labels that layout uses.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Create.h"
#include "platform/ui/TableViewCellEditControl.h"

namespace plat::ui {

namespace {
// Serves as both the control's width and the content's indent, so the two stay aligned.
constexpr double kEditControlWidth = 38;
}

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, const std::string& reuseIdentifier) {
    return ui::create<TableViewCell>(style, reuseIdentifier);
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {}

void TableViewCell::init() {
    View::init();
    setBackgroundColor(Color::whiteColor());
    m_contentView = View::create(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView);
    m_imageView = ImageView::create();
    m_contentView->addSubview(m_imageView);
    m_textLabel = Label::create();
    m_contentView->addSubview(m_textLabel);
    // The default style has no detail label, so its pointer stays null and layout tests it.
    if (m_style != TableViewCellStyle::Default) {
        m_detailTextLabel = Label::create();
        m_contentView->addSubview(m_detailTextLabel);
    }
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    m_accessory = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    showSelectedBackground();
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    showSelectedBackground();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // The old view is detached here because showAccessoryView() looks only at the two current
    // slots and would leave it on the cell.
    if (m_accessoryView) {
        m_accessoryView->removeFromSuperview();
    }
    m_accessoryView = std::move(view);
    showAccessoryView();
}

void TableViewCell::setEditingAccessoryView(std::shared_ptr<View> view) {
    if (m_editingAccessoryView) {
        m_editingAccessoryView->removeFromSuperview();
    }
    m_editingAccessoryView = std::move(view);
    showAccessoryView();
}

// An editing cell without an editing accessory falls back to the normal one.
const std::shared_ptr<View>& TableViewCell::shownAccessoryView() const {
    return m_editing && m_editingAccessoryView ? m_editingAccessoryView : m_accessoryView;
}

void TableViewCell::showAccessoryView() {
    for (const auto* view : {&m_accessoryView, &m_editingAccessoryView}) {
        // Only views still attached to this cell are removed, so one that has since moved to
        // another parent is left alone. A view set in both slots equals the shown one and stays.
        if (*view && *view != shownAccessoryView() && (*view)->superview().get() == this) {
            (*view)->removeFromSuperview();
        }
    }
    if (const auto& shown = shownAccessoryView(); shown && shown->superview().get() != this) {
        addSubview(shown);
    }
    setNeedsLayout();
}

void TableViewCell::setShouldIndentWhileEditing(bool indent) {
    m_shouldIndentWhileEditing = indent;
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->removeFromSuperview();
    }
    m_selectedBackgroundView = std::move(view);
    showSelectedBackground();
}

// The background is in the view tree only while the cell is selected or highlighted. Ending a
// highlight on a selected cell therefore leaves it in place.
void TableViewCell::showSelectedBackground() {
    if (!m_selectedBackgroundView) {
        return;
    }
    const bool shown = m_selected || m_highlighted;
    if (shown && !m_selectedBackgroundView->superview()) {
        m_selectedBackgroundView->setFrame(bounds());
        // Index 0 puts it behind the content view.
        insertSubview(m_selectedBackgroundView, 0);
    } else if (!shown && m_selectedBackgroundView->superview()) {
        m_selectedBackgroundView->removeFromSuperview();
    }
}

// The control exists only during editing and is made anew each time. The accessory is chosen again
// afterwards because the choice depends on m_editing.
void TableViewCell::setEditing(bool editing, bool) {
    if (editing == m_editing) {
        return;
    }
    m_editing = editing;
    if (editing) {
        m_editControl = ui::create<TableViewCellEditControl>(Rect(0, 0, kEditControlWidth, bounds().height()));
        addSubview(m_editControl);
    } else if (m_editControl) {
        m_editControl->removeFromSuperview();
        m_editControl.reset();
    }
    showAccessoryView();
}

// Clears only selection and highlight; texts, image and accessories remain, so whoever reuses the
// cell must set them again.
void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

// Takes the indent and the accessory's space off the width first, then splits the rest between
// image and labels. A cell 320 wide with a built-in accessory, not editing, has 320 - 33 = 287 for
// content; without an image the text starts at 15 and is 257 wide.
void TableViewCell::layoutSubviews() {
    double left = m_editing && m_shouldIndentWhileEditing ? kEditControlWidth : 0;
    double accessory = m_accessory == TableViewCellAccessoryType::None ? 0 : 33;
    if (const auto& accessoryView = shownAccessoryView()) {
        const Rect frame = accessoryView->frame();
        // The extra 10 stays free at the right edge: a view 20 wide in a cell of 320 reserves 30
        // and sits from 290 to 310.
        accessory = frame.width() + 10;
        accessoryView->setFrame(Rect(bounds().width() - accessory, (bounds().height() - frame.height()) / 2,
                                     frame.width(), frame.height()));
    }
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setFrame(bounds());
    }
    // Set before the content bounds are read, since the image and label frames below are relative
    // to them.
    m_contentView->setFrame(Rect(left, 0, bounds().width() - left - accessory, bounds().height()));
    const Rect& content = m_contentView->bounds();
    // The image is a square as high as the content, so at a height of 44 the text starts at 59.
    double textLeft = m_imageView->image() ? content.height() + 15 : 15;
    m_imageView->setFrame(m_imageView->image() ? Rect(0, 0, content.height(), content.height()) : Rect());
    double width = content.width() - textLeft - 15;
    // At a height of 44 the title takes 4 to 22 and the detail 22 to 40.
    if (m_style == TableViewCellStyle::Subtitle) {
        m_textLabel->setFrame(Rect(textLeft, 4, width, content.height() / 2 - 4));
        m_detailTextLabel->setFrame(Rect(textLeft, content.height() / 2, width, content.height() / 2 - 4));
    } else if (m_detailTextLabel) {
        m_textLabel->setFrame(Rect(textLeft, 0, width / 2, content.height()));
        m_detailTextLabel->setFrame(Rect(textLeft + width / 2, 0, width / 2, content.height()));
    } else {
        m_textLabel->setFrame(Rect(textLeft, 0, width, content.height()));
    }
}

}  // namespace plat::ui
