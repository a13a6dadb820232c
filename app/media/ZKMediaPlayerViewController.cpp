#include "app/media/ZKMediaPlayerViewController.h"

#include "platform/ui/Label.h"

void ZKMediaPlayerViewController::init() {
    ZKBaseViewController::init();
    m_fileNameLabel = plat::ui::Label::create();
}
