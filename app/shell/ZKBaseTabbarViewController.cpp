/*
 * Takes the tab bar's allowed orientations from Zorkon's shared rule.
 */
#include "app/shell/ZKBaseTabbarViewController.h"

#include "app/receivers/Zorkon.h"

unsigned ZKBaseTabbarViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}
