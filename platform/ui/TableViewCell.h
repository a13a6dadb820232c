#pragma once
// A table row: a content view holding the text label (and, in the subtitle and value styles, a
// detail label) and an image view, an accessory, selection and highlight. While editing it shows
// an edit control (class name "UITableViewCellEditControl") at its left edge.
// A cell is white until its screen gives it another background.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace plat::ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style, const std::string& reuseIdentifier);

    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void init() override;
    std::string className() const override { return "UITableViewCell"; }

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<Label>& textLabel() const { return m_textLabel; }
    // Null in the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return m_detailTextLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A custom accessory at the right edge, in place of the accessory type's mark; null for none.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    // Shown in place of the accessory while editing; null for none.
    const std::shared_ptr<View>& editingAccessoryView() const { return m_editingAccessoryView; }
    void setEditingAccessoryView(std::shared_ptr<View> view);
    // Shown behind the content while the cell is selected or highlighted; null for none.
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    // While editing, whether the content moves right to make room for the edit control.
    bool shouldIndentWhileEditing() const { return m_shouldIndentWhileEditing; }
    void setShouldIndentWhileEditing(bool indent);

    // Before a dequeued cell is handed out again.
    virtual void prepareForReuse();
    void layoutSubviews() override;

private:
    void showSelectedBackground();
    // The accessory view or, while editing, the editing accessory view when there is one.
    const std::shared_ptr<View>& shownAccessoryView() const;
    void showAccessoryView();

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<View> m_editControl;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_editingAccessoryView;
    std::shared_ptr<View> m_selectedBackgroundView;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_shouldIndentWhileEditing = true;
};

}  // namespace plat::ui
