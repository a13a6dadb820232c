/*
 * Queues the placing on the main queue and looks the overlay up when it runs, without keeping the
 * screen alive.
 */
#include "app/media/DemoOverlayPlacement.h"

#include "platform/core/DispatchQueue.h"

namespace DemoOverlayPlacement {

void afterShown(const std::shared_ptr<ZKBaseViewController>& screen,
                std::function<void(ZKBaseViewController& screen, plat::ui::View& overlay)> place) {
    plat::DispatchQueue::main().async([weak = std::weak_ptr(screen), place = std::move(place)] {
        auto alive = weak.lock();
        auto overlay = alive ? alive->demoView() : nullptr;
        // An overlay removed or moved to another view in the meantime is left alone.
        if (overlay && overlay->superview() == alive->view()) {
            place(*alive, *overlay);
        }
    });
}

}  // namespace DemoOverlayPlacement
