/*
 * Declares the cell that a collection view shows for one item. The setters for selection and
 * highlight are virtual, and prepareForReuse goes through them to return a cell to its plain
 * state.
 */
#pragma once
// A collection item: a content view over an optional background, selection and highlight.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace plat::ui {

class CollectionViewCell : public View {
public:
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {});

    using View::View;
    void init() override;
    std::string className() const override { return "UICollectionViewCell"; }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const std::string& identifier) { m_reuseIdentifier = identifier; }
    // Null until init has run, since the constructor adds no views.
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    // Only stores the view; unlike setBackgroundView it neither sizes nor inserts it.
    void setSelectedBackgroundView(std::shared_ptr<View> view) { m_selectedBackgroundView = std::move(view); }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    // An override that leaves out the base call keeps the previous item's selection and highlight.
    virtual void prepareForReuse();

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
};

}  // namespace plat::ui
