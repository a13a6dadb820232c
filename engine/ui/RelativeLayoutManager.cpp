#include "engine/ui/RelativeLayoutManager.h"

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

RelativeLayoutParameter* relativeRuleOf(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Which side of the margin moves a placed widget along each axis.
enum class MarginX { NONE, PLUS_LEFT, MINUS_RIGHT };
enum class MarginY { NONE, MINUS_TOP, PLUS_BOTTOM };

struct AlignMargin {
    MarginX x;
    MarginY y;
};

// By align value, 0 to 21; larger values take no margin.
constexpr AlignMargin kAlignMargins[] = {
    {MarginX::PLUS_LEFT, MarginY::MINUS_TOP},      // NONE
    {MarginX::PLUS_LEFT, MarginY::MINUS_TOP},      // PARENT_TOP_LEFT
    {MarginX::NONE, MarginY::MINUS_TOP},           // PARENT_TOP_CENTER
    {MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},    // PARENT_TOP_RIGHT
    {MarginX::PLUS_LEFT, MarginY::NONE},           // PARENT_LEFT_CENTER
    {MarginX::NONE, MarginY::NONE},                // PARENT_CENTER
    {MarginX::MINUS_RIGHT, MarginY::NONE},         // PARENT_RIGHT_CENTER
    {MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},    // PARENT_BOTTOM_LEFT
    {MarginX::NONE, MarginY::PLUS_BOTTOM},         // PARENT_BOTTOM_CENTER
    {MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},  // PARENT_BOTTOM_RIGHT
    {MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},    // ABOVE_LEFT_ALIGNED
    {MarginX::NONE, MarginY::PLUS_BOTTOM},         // ABOVE_CENTERED
    {MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},  // ABOVE_RIGHT_ALIGNED
    {MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},    // LEFT_OF_TOP_ALIGNED
    {MarginX::MINUS_RIGHT, MarginY::NONE},         // LEFT_OF_CENTERED
    {MarginX::MINUS_RIGHT, MarginY::PLUS_BOTTOM},  // LEFT_OF_BOTTOM_ALIGNED
    {MarginX::PLUS_LEFT, MarginY::MINUS_TOP},      // RIGHT_OF_TOP_ALIGNED
    {MarginX::PLUS_LEFT, MarginY::NONE},           // RIGHT_OF_CENTERED
    {MarginX::PLUS_LEFT, MarginY::PLUS_BOTTOM},    // RIGHT_OF_BOTTOM_ALIGNED
    {MarginX::PLUS_LEFT, MarginY::MINUS_TOP},      // BELOW_LEFT_ALIGNED
    {MarginX::NONE, MarginY::MINUS_TOP},           // BELOW_CENTERED
    {MarginX::MINUS_RIGHT, MarginY::MINUS_TOP},    // BELOW_RIGHT_ALIGNED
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
        RelativeLayoutParameter* parameter = relativeRuleOf(child);
        if (parameter == nullptr) {
            continue;
        }
        parameter->m_put = false;
        ++m_unlayoutChildCount;
        widgets.pushBack(child);
    }
    return widgets;
}

Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    const std::string& relativeName = relativeRuleOf(widget)->getRelativeToWidgetName();
    if (relativeName.empty()) {
        return nullptr;
    }
    for (Widget* sibling : m_widgetChildren) {
        RelativeLayoutParameter* parameter = relativeRuleOf(sibling);
        if (parameter != nullptr && parameter->getRelativeName() == relativeName) {
            m_relativeWidgetLP = parameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    const Vec2 ap = m_widget->getAnchorPoint();
    const Size cs = m_widget->getContentSize();
    const Size layoutSize = layout->getLayoutContentSize();
    m_finalPositionX = 0.0f;
    m_finalPositionY = 0.0f;
    Widget* relativeWidget = getRelativeWidget(m_widget);
    const Align align = relativeRuleOf(m_widget)->getAlign();

    // The panel's columns and rows.
    const float panelLeftX = ap.x * cs.width;
    const float panelCenterX = layoutSize.width * 0.5f - cs.width * (0.5f - ap.x);
    const float panelRightX = layoutSize.width - (1.0f - ap.x) * cs.width;
    const float panelTopY = layoutSize.height - (1.0f - ap.y) * cs.height;
    const float panelCenterY = layoutSize.height * 0.5f - cs.height * (0.5f - ap.y);
    const float panelBottomY = ap.y * cs.height;
    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            m_finalPositionX = panelLeftX;
            m_finalPositionY = panelTopY;
            return true;
        case Align::PARENT_TOP_CENTER:
            m_finalPositionX = panelCenterX;
            m_finalPositionY = panelTopY;
            return true;
        case Align::PARENT_TOP_RIGHT:
            m_finalPositionX = panelRightX;
            m_finalPositionY = panelTopY;
            return true;
        case Align::PARENT_LEFT_CENTER:
            m_finalPositionX = panelLeftX;
            m_finalPositionY = panelCenterY;
            return true;
        case Align::PARENT_CENTER:
            m_finalPositionX = panelCenterX;
            m_finalPositionY = panelCenterY;
            return true;
        case Align::PARENT_RIGHT_CENTER:
            m_finalPositionX = panelRightX;
            m_finalPositionY = panelCenterY;
            return true;
        case Align::PARENT_BOTTOM_LEFT:
            m_finalPositionX = panelLeftX;
            m_finalPositionY = panelBottomY;
            return true;
        case Align::PARENT_BOTTOM_CENTER:
            m_finalPositionX = panelCenterX;
            m_finalPositionY = panelBottomY;
            return true;
        case Align::PARENT_BOTTOM_RIGHT:
            m_finalPositionX = panelRightX;
            m_finalPositionY = panelBottomY;
            return true;
        default:
            break;
    }
    if (align < Align::ABOVE_LEFT_ALIGNED || align > Align::BELOW_RIGHT_ALIGNED || relativeWidget == nullptr) {
        return true;  // at (0, 0)
    }
    if (!m_relativeWidgetLP->m_put) {
        return false;  // tried again in the next sweep
    }

    // The sibling's edges and size.
    const float rl = relativeWidget->getLeftBoundary();
    const float rr = relativeWidget->getRightBoundary();
    const float rt = relativeWidget->getTopBoundary();
    const float rb = relativeWidget->getBottomBoundary();
    const Size rs = relativeWidget->getContentSize();
    const float leftAlignedX = rl + ap.x * cs.width;
    const float centeredX = rl + rs.width * 0.5f + ap.x * cs.width - cs.width * 0.5f;
    const float rightAlignedX = rr - (1.0f - ap.x) * cs.width;
    const float leftOfX = rl - (1.0f - ap.x) * cs.width;
    const float rightOfX = rr + ap.x * cs.width;
    const float aboveY = rt + ap.y * cs.height;
    const float belowY = rb - (1.0f - ap.y) * cs.height;
    const float topAlignedY = rt - (1.0f - ap.y) * cs.height;
    const float centeredY = rb + rs.height * 0.5f + ap.y * cs.height - cs.height * 0.5f;
    const float bottomAlignedY = rb + ap.y * cs.height;
    switch (align) {
        case Align::ABOVE_LEFT_ALIGNED:
            m_finalPositionX = leftAlignedX;
            m_finalPositionY = aboveY;
            break;
        case Align::ABOVE_CENTERED:
            m_finalPositionX = centeredX;
            m_finalPositionY = aboveY;
            break;
        case Align::ABOVE_RIGHT_ALIGNED:
            m_finalPositionX = rightAlignedX;
            m_finalPositionY = aboveY;
            break;
        case Align::LEFT_OF_TOP_ALIGNED:
            m_finalPositionX = leftOfX;
            m_finalPositionY = topAlignedY;
            break;
        case Align::LEFT_OF_CENTERED:
            m_finalPositionX = leftOfX;
            m_finalPositionY = centeredY;
            break;
        case Align::LEFT_OF_BOTTOM_ALIGNED:
            m_finalPositionX = leftOfX;
            m_finalPositionY = bottomAlignedY;
            break;
        case Align::RIGHT_OF_TOP_ALIGNED:
            m_finalPositionX = rightOfX;
            m_finalPositionY = topAlignedY;
            break;
        case Align::RIGHT_OF_CENTERED:
            m_finalPositionX = rightOfX;
            m_finalPositionY = centeredY;
            break;
        case Align::RIGHT_OF_BOTTOM_ALIGNED:
            m_finalPositionX = rightOfX;
            m_finalPositionY = bottomAlignedY;
            break;
        case Align::BELOW_LEFT_ALIGNED:
            m_finalPositionX = leftAlignedX;
            m_finalPositionY = belowY;
            break;
        case Align::BELOW_CENTERED:
            m_finalPositionX = centeredX;
            m_finalPositionY = belowY;
            break;
        case Align::BELOW_RIGHT_ALIGNED:
            m_finalPositionX = rightAlignedX;
            m_finalPositionY = belowY;
            break;
        default:
            break;
    }
    return true;
}

void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    const int align = static_cast<int>(relativeRuleOf(m_widget)->getAlign());
    if (align < 0 || align > static_cast<int>(Align::BELOW_RIGHT_ALIGNED)) {
        return;
    }
    const Margin& mg = relativeRuleOf(m_widget)->getMargin();
    switch (kAlignMargins[align].x) {
        case MarginX::PLUS_LEFT:
            m_finalPositionX += mg.left;
            break;
        case MarginX::MINUS_RIGHT:
            m_finalPositionX -= mg.right;
            break;
        case MarginX::NONE:
            break;
    }
    switch (kAlignMargins[align].y) {
        case MarginY::MINUS_TOP:
            m_finalPositionY -= mg.top;
            break;
        case MarginY::PLUS_BOTTOM:
            m_finalPositionY += mg.bottom;
            break;
        case MarginY::NONE:
            break;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    m_widgetChildren = getAllWidgets(layout);
    while (m_unlayoutChildCount > 0) {
        for (Widget* child : m_widgetChildren) {
            m_widget = child;
            RelativeLayoutParameter* parameter = relativeRuleOf(child);
            if (parameter == nullptr || parameter->m_put) {
                continue;
            }
            if (calculateFinalPositionWithRelativeWidget(layout)) {
                calculateFinalPositionWithRelativeAlign();
                m_widget->setPosition(Vec2(m_finalPositionX, m_finalPositionY));
                parameter->m_put = true;
            }
        }
        --m_unlayoutChildCount;
    }
    m_widgetChildren.clear();
    m_widget = nullptr;
}

}  // namespace lumo2d::ui
