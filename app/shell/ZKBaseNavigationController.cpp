/*
 * Hands the orientation question of this navigation stack to Zorkon's shared rule.
 */
#include "app/shell/ZKBaseNavigationController.h"

#include "app/receivers/Zorkon.h"

unsigned ZKBaseNavigationController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}
