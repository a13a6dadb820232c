#include "app/shell/ZKBaseTabbarViewController.h"

#include "platform/ui/Zorkon.h"

unsigned ZKBaseTabbarViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}
