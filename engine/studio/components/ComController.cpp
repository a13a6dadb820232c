/*
 * Asks the owner node for per-frame updates each time the component enters, skipping the request
 * when no owner is set; update itself is empty here, so subclasses override it to do work.
 */
#include "engine/studio/components/ComController.h"

#include "engine/2d/Node.h"
#include "engine/studio/components/ComponentCreation.h"

namespace lumostudio {

namespace {
const lumo2d::ObjectFactory::TInfo comControllerType = registerComponent<ComController>("ComController");
}  // namespace

ComController::ComController() {
    m_name = "LMComController";
}

ComController* ComController::create() {
    return createComponent(new ComController());
}

void ComController::onEnter() {
    if (m_owner != nullptr) {
        m_owner->scheduleUpdate();
    }
}

}  // namespace lumostudio
