#include "engine/platform/MessageBox.h"

#include "platform/ui/AlertView.h"

#include <string>

namespace lumo2d {

void MessageBox(const char* msg, const char* title) {
    auto alert = plat::ui::AlertView::create(title != nullptr ? title : "", msg != nullptr ? msg : "", {}, "OK");
    alert->show();
}

}  // namespace lumo2d
