/*
 * Turns relative rules into widget positions. A pass in doLayout() first gathers the widgets that
 * have such a rule, then sweeps over them, computing a position without margin, adding the margin
 * and marking the rule as put. A table indexed by the align value selects the formula and the
 * margin side for each axis. The helpers pass the current widget, its unfinished position and the
 * sibling's rule through members, so they depend on the order in which doLayout() calls them and
 * cannot be used for two passes at once.
 */
#include "engine/ui/RelativeLayoutManager.h"

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui {

namespace {

using RelativeAlign = RelativeLayoutParameter::RelativeAlign;

// Gives null both for a widget without a parameter and for one whose parameter is of another kind,
// because dynamic_cast passes null through.
RelativeLayoutParameter* relativeRuleInUse(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Where an align puts a widget: a column and a row inside the panel (aligns 0-9) or beside the
// sibling (aligns 10-21), and which side of the margin moves it along each axis.
struct RelativeAlignRule {
    // These enums are plain ones because their values index the coordinate arrays in
    // calculateFinalPositionWithRelativeWidget(). The order of the names here and of the entries
    // there must stay the same.
    enum PanelX { PANEL_LEFT, PANEL_CENTER_X, PANEL_RIGHT };
    enum PanelY { PANEL_TOP, PANEL_CENTER_Y, PANEL_BOTTOM };
    enum SiblingX { LEFT_ALIGNED, CENTERED_X, RIGHT_ALIGNED, LEFT_OF, RIGHT_OF };
    enum SiblingY { ABOVE, TOP_ALIGNED, CENTERED_Y, BOTTOM_ALIGNED, BELOW };
    // Positions grow rightward and upward, so a left or bottom margin is added and a right or top
    // margin is subtracted. A centred axis takes no margin.
    enum class MarginX { NONE, PLUS_LEFT, MINUS_RIGHT };
    enum class MarginY { NONE, MINUS_TOP, PLUS_BOTTOM };

    // The rule of an align value, or null for one outside 0-21 (at (0, 0), no margin).
    static const RelativeAlignRule* of(RelativeAlign align) {
        // The row number is the align value, so rows must keep the order of RelativeAlign. NONE
        // has the same row as PARENT_TOP_LEFT. Panel and sibling columns are both stored as int,
        // so a row makes sense only with the arrays of its own group: value 2 in x means
        // PANEL_RIGHT in rows 0-9 but RIGHT_ALIGNED from row 10 on.
        static constexpr RelativeAlignRule kRules[] = {
            {PANEL_LEFT, PANEL_TOP, MarginX::PLUS_LEFT, MarginY::MINUS_TOP},          // NONE
            {PANEL_LEFT, PANEL_TOP, MarginX::PLUS_LEFT, MarginY::MINUS_TOP},          // PARENT_TOP_LEFT
            {PANEL_CENTER_X, PANEL_TOP, MarginX::NONE, MarginY::MINUS_TOP},           // PARENT_TOP_CENTER
            {PANEL_RIGHT, PANEL_TOP, MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},       // PARENT_TOP_RIGHT
            {PANEL_LEFT, PANEL_CENTER_Y, MarginX::PLUS_LEFT, MarginY::NONE},          // PARENT_LEFT_CENTER
            {PANEL_CENTER_X, PANEL_CENTER_Y, MarginX::NONE, MarginY::NONE},           // PARENT_CENTER
            {PANEL_RIGHT, PANEL_CENTER_Y, MarginX::MINUS_RIGHT, MarginY::NONE},       // PARENT_RIGHT_CENTER
            {PANEL_LEFT, PANEL_BOTTOM, MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},     // PARENT_BOTTOM_LEFT
            {PANEL_CENTER_X, PANEL_BOTTOM, MarginX::NONE, MarginY::PLUS_BOTTOM},      // PARENT_BOTTOM_CENTER
            {PANEL_RIGHT, PANEL_BOTTOM, MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},  // PARENT_BOTTOM_RIGHT
            {LEFT_ALIGNED, ABOVE, MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},          // ABOVE_LEFT_ALIGNED
            {CENTERED_X, ABOVE, MarginX::NONE, MarginY::PLUS_BOTTOM},                 // ABOVE_CENTERED
            {RIGHT_ALIGNED, ABOVE, MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},       // ABOVE_RIGHT_ALIGNED
            {LEFT_OF, TOP_ALIGNED, MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},         // LEFT_OF_TOP_ALIGNED
            {LEFT_OF, CENTERED_Y, MarginX::MINUS_RIGHT, MarginY::NONE},               // LEFT_OF_CENTERED
            {LEFT_OF, BOTTOM_ALIGNED, MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},    // LEFT_OF_BOTTOM_ALIGNED
            {RIGHT_OF, TOP_ALIGNED, MarginX::PLUS_LEFT, MarginY::MINUS_TOP},          // RIGHT_OF_TOP_ALIGNED
            {RIGHT_OF, CENTERED_Y, MarginX::PLUS_LEFT, MarginY::NONE},                // RIGHT_OF_CENTERED
            {RIGHT_OF, BOTTOM_ALIGNED, MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},     // RIGHT_OF_BOTTOM_ALIGNED
            {LEFT_ALIGNED, BELOW, MarginX::PLUS_LEFT, MarginY::MINUS_TOP},            // BELOW_LEFT_ALIGNED
            {CENTERED_X, BELOW, MarginX::NONE, MarginY::MINUS_TOP},                   // BELOW_CENTERED
            {RIGHT_ALIGNED, BELOW, MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},         // BELOW_RIGHT_ALIGNED
        };
        const int value = static_cast<int>(align);
        // An enum can hold a number cast from outside its named values, so the range is checked
        // before the table is indexed.
        return value >= 0 && value <= static_cast<int>(RelativeAlign::BELOW_RIGHT_ALIGNED) ? &kRules[value] : nullptr;
    }

    int x;  // a PanelX or a SiblingX
    int y;  // a PanelY or a SiblingY
    MarginX marginX;
    MarginY marginY;
};

}  // namespace

RelativeLayoutManager* RelativeLayoutManager::create() {
    auto* manager = new RelativeLayoutManager();
    manager->autorelease();
    return manager;
}

Vector<Widget*> RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
    Vector<Widget*> widgets;
    for (Node* node : layout->getLayoutElements()) {
        auto* child = dynamic_cast<Widget*>(node);
        if (child == nullptr) {
            continue;
        }
        // A widget whose rule in use is not relative is left where it is: not counted or swept.
        RelativeLayoutParameter* parameter = relativeRuleInUse(child);
        if (parameter == nullptr) {
            continue;
        }
        // A flag left from the previous pass would make doLayout() skip the widget and let others
        // align to its old place.
        parameter->m_put = false;
        // The count is added to, not reset, and relies on the previous pass having run it down to
        // 0.
        ++m_unlayoutChildCount;
        widgets.pushBack(child);
    }
    return widgets;
}

// The widget must have a relative rule, since the result is used without a null check. Among
// siblings with the same relative name the first in child order wins. Only widgets gathered for
// this pass are searched, so a sibling without a relative rule cannot be found. On a match the
// sibling's rule is also left in m_relativeWidgetLP for the caller.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    const std::string& relativeName = relativeRuleInUse(widget)->getRelativeToWidgetName();
    if (relativeName.empty()) {
        return nullptr;
    }
    for (Widget* sibling : m_widgetChildren) {
        RelativeLayoutParameter* parameter = relativeRuleInUse(sibling);
        if (parameter != nullptr && parameter->getRelativeName() == relativeName) {
            m_relativeWidgetLP = parameter;
            return sibling;
        }
    }
    return nullptr;
}

// Computes where the anchor point goes, not the lower-left corner, so each formula includes the
// anchor's share of the widget's size. True means the position is final apart from the margin.
bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    const Vec2 ap = m_widget->getAnchorPoint();
    const Size cs = m_widget->getContentSize();
    m_finalPositionX = 0.0f;
    m_finalPositionY = 0.0f;
    Widget* relativeWidget = getRelativeWidget(m_widget);
    const RelativeAlign align = relativeRuleInUse(m_widget)->getAlign();
    const RelativeAlignRule* rule = RelativeAlignRule::of(align);
    if (rule == nullptr) {
        return true;  // at (0, 0)
    }
    if (align < RelativeAlign::ABOVE_LEFT_ALIGNED) {
        const Size ls = layout->getLayoutContentSize();
        // For a panel 300 wide and a widget 80 wide with anchor 0.5, PANEL_RIGHT gives 300 - 0.5 x
        // 80 = 260, so the widget covers 220 to 300.
        const float panelX[] = {
            ap.x * cs.width,                             // PANEL_LEFT
            ls.width * 0.5f - cs.width * (0.5f - ap.x),  // PANEL_CENTER_X
            ls.width - (1.0f - ap.x) * cs.width,         // PANEL_RIGHT
        };
        const float panelY[] = {
            ls.height - (1.0f - ap.y) * cs.height,         // PANEL_TOP
            ls.height * 0.5f - cs.height * (0.5f - ap.y),  // PANEL_CENTER_Y
            ap.y * cs.height,                              // PANEL_BOTTOM
        };
        m_finalPositionX = panelX[rule->x];
        m_finalPositionY = panelY[rule->y];
        return true;
    }
    // Returning true counts the widget as placed, and doLayout() still adds the margin to (0, 0).
    if (relativeWidget == nullptr) {
        return true;  // names nobody: at (0, 0)
    }
    // The member belongs to this very sibling, because getRelativeWidget() sets it whenever it
    // returns a widget.
    if (!m_relativeWidgetLP->m_put) {
        return false;  // tried again in the next sweep
    }
    // The edges are read after the sibling has been moved, so its own margin shifts the widgets
    // aligned to it too.
    const float rl = relativeWidget->getLeftBoundary();
    const float rr = relativeWidget->getRightBoundary();
    const float rt = relativeWidget->getTopBoundary();
    const float rb = relativeWidget->getBottomBoundary();
    const Size rs = relativeWidget->getContentSize();
    // With a sibling from 100 to 160 and a widget 80 wide with anchor 0.5, LEFT_OF gives 100 - 40
    // = 60, covering 20 to 100, and CENTERED_X gives 100 + 30 + 40 - 40 = 130, the sibling's
    // centre.
    const float siblingX[] = {
        rl + ap.x * cs.width,                                      // LEFT_ALIGNED
        rl + rs.width * 0.5f + ap.x * cs.width - cs.width * 0.5f,  // CENTERED_X
        rr - (1.0f - ap.x) * cs.width,                             // RIGHT_ALIGNED
        rl - (1.0f - ap.x) * cs.width,                             // LEFT_OF
        rr + ap.x * cs.width,                                      // RIGHT_OF
    };
    const float siblingY[] = {
        rt + ap.y * cs.height,                                        // ABOVE
        rt - (1.0f - ap.y) * cs.height,                               // TOP_ALIGNED
        rb + rs.height * 0.5f + ap.y * cs.height - cs.height * 0.5f,  // CENTERED_Y
        rb + ap.y * cs.height,                                        // BOTTOM_ALIGNED
        rb - (1.0f - ap.y) * cs.height,                               // BELOW
    };
    m_finalPositionX = siblingX[rule->x];
    m_finalPositionY = siblingY[rule->y];
    return true;
}

// Adjusts the position left in the members, so it must follow a successful
// calculateFinalPositionWithRelativeWidget() for the same widget. An x of 260 with a right margin
// of 10 becomes 250.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    const RelativeAlignRule* rule = RelativeAlignRule::of(relativeRuleInUse(m_widget)->getAlign());
    if (rule == nullptr) {
        return;
    }
    const Margin& mg = relativeRuleInUse(m_widget)->getMargin();
    switch (rule->marginX) {
        case RelativeAlignRule::MarginX::PLUS_LEFT:
            m_finalPositionX += mg.left;
            break;
        case RelativeAlignRule::MarginX::MINUS_RIGHT:
            m_finalPositionX -= mg.right;
            break;
        case RelativeAlignRule::MarginX::NONE:
            break;
    }
    switch (rule->marginY) {
        case RelativeAlignRule::MarginY::MINUS_TOP:
            m_finalPositionY -= mg.top;
            break;
        case RelativeAlignRule::MarginY::PLUS_BOTTOM:
            m_finalPositionY += mg.bottom;
            break;
        case RelativeAlignRule::MarginY::NONE:
            break;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    m_widgetChildren = getAllWidgets(layout);
    // One sweep per widget is enough for the worst order. If A refers to B, B to C, and C sits in
    // the panel, the order A, B, C places C in the first sweep, B in the second and A in the
    // third.
    while (m_unlayoutChildCount > 0) {
        for (Widget* child : m_widgetChildren) {
            m_widget = child;
            RelativeLayoutParameter* parameter = relativeRuleInUse(child);
            if (parameter == nullptr || parameter->m_put) {
                continue;
            }
            if (calculateFinalPositionWithRelativeWidget(layout)) {
                calculateFinalPositionWithRelativeAlign();
                m_widget->setPosition(Vec2(m_finalPositionX, m_finalPositionY));
                // Set only after setPosition(), since a dependent widget later in this sweep may
                // read the boundaries at once.
                parameter->m_put = true;
            }
        }
        // Counts sweeps, not placed widgets, so the loop ends even when a cycle of references can
        // never be resolved.
        --m_unlayoutChildCount;
    }
    m_widgetChildren.clear();
    m_widget = nullptr;
}

}  // namespace lumo2d::ui
