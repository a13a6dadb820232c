#pragma once
// A scroll view whose container lays its items out in one column (vertical list) or one row
// (horizontal list), with a fixed spacing between neighbours and one alignment across. Every widget
// added to the list is appended to its items; the refresh that gives each item its rule and sizes
// the container to fit them runs once, at the next visit, after an item, spacing, alignment or
// size change. A press on a widget inside an item reports that item's index when it starts and,
// unless a drag took the press over, when it ends. Main thread only.

#include "engine/base/Vector.h"
#include "engine/ui/ScrollView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

    using ccListViewCallback = std::function<void(Ref* sender, EventType type)>;

    static ListView* create();

    ~ListView() override;

    bool init() override;
    std::string getDescription() const override;
    void doLayout() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Only VERTICAL and HORIZONTAL are taken; the container becomes a column or a row.
    void setDirection(Direction direction) override;
    using ScrollView::addEventListener;
    // Replaces the stored callback.
    void addEventListener(const ccListViewCallback& callback) { m_listViewEventCallback = callback; }

    // The template of items, retained; null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return m_model; }
    void pushBackCustomItem(Widget* item);
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_itemsMargin; }
    const Vector<Widget*>& getItems() const { return m_items; }
    // The index in the items, or -1.
    ssize_t getIndex(Widget* item) const;
    // The item last pressed, -1 when the press was on none.
    int64_t getCurSelectedIndex() const { return m_curSelectedIndex; }

protected:
    ListView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Gives the item the spacing before it and the alignment, on a linear rule.
    void remedyLayoutParameter(Widget* item);
    void refreshView();
    void updateInnerContainerSize();

    Widget* m_model = nullptr;  // retained
    Vector<Widget*> m_items;
    Gravity m_gravity = Gravity::CENTER_VERTICAL;
    float m_itemsMargin = 0;
    int64_t m_curSelectedIndex = 0;
    bool m_refreshViewDirty = true;
    ccListViewCallback m_listViewEventCallback;
};

}  // namespace lumo2d::ui
