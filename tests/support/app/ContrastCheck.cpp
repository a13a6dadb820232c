/*
 * Walks a view tree and measures how well each label, titled button and bar item stands out in a
 * picture of the window. measureContrast() starts a Walk with the picture's area as the visible
 * rectangle; the recursion narrows it at clipping views, and add() passes what is left of each
 * frame to measureFrame(). showsReadableLabel() runs the same walk and finds its label by the
 * description text, so both must word it alike.
 */
#include "tests/support/app/ContrastCheck.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace support {

namespace {

constexpr double kBarEdge = 2;

// The title wins over the image, and the system item's number is the last resort, so an item with
// both title and image is described by its title.
std::string describeItem(const plat::ui::BarButtonItem& item) {
    if (!item.title().empty()) {
        return "bar item '" + item.title() + "'";
    }
    if (item.image()) {
        return "bar item (image)";
    }
    return "bar item (system item " + std::to_string(static_cast<int>(item.systemItem())) + ")";
}

class Walk {
public:
    explicit Walk(const plat::Image& picture) : m_picture(picture) {}

    void visit(const plat::ui::View& view, plat::Rect visible) {
        // Returning here drops the whole subtree, so a visible child of a hidden parent is not
        // measured either.
        if (view.isHidden() || view.alpha() < 0.01) {
            return;
        }
        const plat::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        // Only a clipping view narrows the area for its subviews; others let them reach past their
        // frame. `visible` is this call's own copy, so siblings keep the wider one.
        if (view.clipsToBounds()) {
            visible = intersection(visible, frame);
        }
        if (const auto* label = dynamic_cast<const plat::ui::Label*>(&view);
            label && label->text().find_first_not_of(" \n\t") != std::string::npos) {
            add("label '" + label->text() + "'", intersection(visible, frame));
        }
        if (const auto* button = dynamic_cast<const plat::ui::Button*>(&view);
            button && !button->currentTitle().empty()) {
            add("button '" + button->currentTitle() + "'", intersection(visible, frame), button->isEnabled());
        }
        if (const auto* bar = dynamic_cast<const plat::ui::NavigationBar*>(&view)) {
            // A null item asks the bar for the back button's rectangle.
            if (bar->showsBackButton()) {
                add("back button", intersection(visible, toWindow(view, bar->rectForItem(nullptr))));
            }
            if (const auto* item = bar->topItem()) {
                for (const auto& items : {item->leftBarButtonItems(), item->rightBarButtonItems()}) {
                    for (const auto& barItem : items) {
                        addItem(view, *barItem, bar->rectForItem(barItem), visible);
                    }
                }
            }
        }
        if (const auto* toolbar = dynamic_cast<const plat::ui::Toolbar*>(&view)) {
            for (const auto& barItem : toolbar->items()) {
                addItem(view, *barItem, toolbar->rectForItem(barItem), visible);
            }
        }
        for (const auto& subview : view.subviews()) {
            visit(*subview, visible);
        }
    }

    std::vector<ContrastFinding> findings;

private:
    static plat::Rect toWindow(const plat::ui::View& view, const plat::Rect& rect) {
        return view.convertRectToView(rect, nullptr);
    }
    void addItem(const plat::ui::View& bar, const plat::ui::BarButtonItem& item, const plat::Rect& rect,
                 const plat::Rect& visible) {
        // An empty rectangle must be caught before the trimming below, which would turn a height
        // of 0 into -4.
        if (item.isSpace() || item.customView() || rect.isEmpty()) {
            return;
        }
        // Clear of the bar's edges, where its hairline lies.
        const plat::Rect inner(rect.x(), rect.y() + kBarEdge, rect.width(), rect.height() - 2 * kBarEdge);
        add(describeItem(item), intersection(visible, toWindow(bar, inner)), item.isEnabled());
    }
    // A frame that is clipped away entirely leaves no finding at all, rather than one marked as
    // not drawn.
    void add(const std::string& what, const plat::Rect& frame, bool enabled = true) {
        if (!frame.isEmpty()) {
            findings.push_back(measureFrame(what, frame, m_picture));
            findings.back().enabled = enabled;
        }
    }

    const plat::Image& m_picture;
};

}  // namespace

std::vector<ContrastFinding> measureContrast(const plat::ui::View& root, const plat::Image& picture) {
    Walk walk(picture);
    // The walk works in window units: a picture 640 wide at scale 2 covers 320 of them. A scale of
    // 0 or less counts as 1.
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    walk.visit(root, plat::Rect(0, 0, picture.width() / scale, picture.height() / scale));
    return walk.findings;
}

bool showsReadableLabel(const plat::ui::View& root, const plat::Image& picture, const std::string& text) {
    const auto findings = measureContrast(root, picture);
    // Where several labels carry the text, one readable one is enough.
    return std::ranges::any_of(findings, [&](const ContrastFinding& found) {
        return found.what == "label '" + text + "'" && found.drawn && found.ratio >= 3;
    });
}

}  // namespace support
