/*
 * Builds a cell whose content view fills it over an optional background, and marks it for redraw
 * when its selection or highlight changes.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/Create.h"

namespace plat::ui {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const Rect& frame) {
    return ui::create<CollectionViewCell>(frame);
}

void CollectionViewCell::init() {
    View::init();
    m_contentView = View::create(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView) {
        // The old view goes first, so passing null simply clears the background.
        m_backgroundView->removeFromSuperview();
    }
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
        m_backgroundView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Index 0 puts it beneath the content view, which init has already added.
        insertSubview(m_backgroundView, 0);
    }
}

void CollectionViewCell::setSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse() {
    // Both resets go through the virtual setters, so a subclass that overrides them sees the
    // change too.
    setSelected(false);
    setHighlighted(false);
}

}  // namespace plat::ui
