#pragma once
// Places the widgets with a relative rule inside the panel or beside a named sibling. A widget
// aligned to a sibling waits until that sibling is placed, so a pass sweeps the widgets as many
// times as there are widgets; one whose chain of references never resolves (a cycle, or itself)
// keeps its old position, and one that names nobody is placed against (0, 0).

#include "engine/base/Vector.h"
#include "engine/ui/LayoutManager.h"
#include "engine/ui/Widget.h"

#include <cstdint>

namespace lumo2d::ui {

class RelativeLayoutParameter;

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    // The widget children with a relative rule, their put flags cleared and counted.
    Vector<Widget*> getAllWidgets(LayoutProtocol* layout);
    // The first widget whose relative name is the current widget's relative-to name, or null.
    Widget* getRelativeWidget(Widget* widget);
    // Position of the current widget before its margin; false while its sibling is not placed.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    int64_t m_unlayoutChildCount = 0;
    Vector<Widget*> m_widgetChildren;
    Widget* m_widget = nullptr;
    float m_finalPositionX = 0;
    float m_finalPositionY = 0;
    RelativeLayoutParameter* m_relativeWidgetLP = nullptr;  // of the last sibling found, not owned
};

}  // namespace lumo2d::ui
