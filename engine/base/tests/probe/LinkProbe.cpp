// Registers "LinkProbe" with the object factory. Nothing refers to anything in this file.

#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"

namespace {

class LinkProbe : public lumo2d::Ref {};

lumo2d::Ref* createLinkProbe() {
    return (new LinkProbe())->autorelease();
}

const lumo2d::ObjectFactory::TInfo linkProbeInfo("LinkProbe", &createLinkProbe);

}  // namespace
