/*
 * Searches a widget tree by recursion; a child that is no widget casts to null, and the null check
 * ends that branch.
 */
#include "engine/ui/WidgetFinder.h"

#include "engine/ui/Widget.h"

namespace lumo2d::ui {

Widget* WidgetFinder::findByActionTag(Widget* root, int tag) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->getActionTag() == tag) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        if (Widget* found = findByActionTag(dynamic_cast<Widget*>(child), tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace lumo2d::ui
