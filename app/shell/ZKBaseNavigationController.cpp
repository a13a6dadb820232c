#include "app/shell/ZKBaseNavigationController.h"

#include "platform/ui/Zorkon.h"

unsigned ZKBaseNavigationController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}
