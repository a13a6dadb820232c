/*
 * Registers the page-view reader by name and creates its single instance; both property methods
 * are inherited unchanged from LayoutReader.
 */
#include "engine/studio/PageViewReader.h"

#include "engine/ui/ClassRegistration.h"

namespace lumostudio {

namespace {

const lumo2d::ObjectFactory::TInfo pageViewReaderType = lumo2d::ui::registerClass<PageViewReader>("PageViewReader");

}  // namespace

PageViewReader* PageViewReader::getInstance() {
    static PageViewReader* instance = new PageViewReader();
    return instance;
}

}  // namespace lumostudio
