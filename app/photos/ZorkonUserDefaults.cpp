/*
 * Wraps a colour in an archivable object to store it as bytes, and unwraps it on reading. Writing
 * needs no preparation, but reading must first register a decoder under the class name found in
 * the archive.
 */
#include "app/photos/ZorkonUserDefaults.h"

#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <memory>
#include <mutex>

namespace Zorkon {

namespace {

// A colour as a keyed archive holds it: its four components.
class ArchivedColor : public plat::Archivable {
public:
    // Written into the archive and used again to find the decoder, so changing it would make
    // colours already stored unreadable.
    static constexpr const char* kClassName = "UIColor";

    explicit ArchivedColor(const plat::Color& color) : color(color) {}
    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(plat::KeyedArchiver& coder) const override {
        coder.encodeDouble(color.red, "red");
        coder.encodeDouble(color.green, "green");
        coder.encodeDouble(color.blue, "blue");
        coder.encodeDouble(color.alpha, "alpha");
    }

    plat::Color color;
};

// Has to run before unarchiving; call_once lets several threads read colours at the same time and
// still registers the class a single time.
void registerColorClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        plat::KeyedUnarchiver::registerClass(ArchivedColor::kClassName, [](plat::KeyedUnarchiver& coder) {
            auto red = coder.decodeDouble("red");
            auto green = coder.decodeDouble("green");
            auto blue = coder.decodeDouble("blue");
            auto alpha = coder.decodeDouble("alpha");
            // One missing component voids the whole colour: the null object makes colorForKey
            // return black, not a colour with a guessed component.
            if (!red || !green || !blue || !alpha) {
                return std::shared_ptr<plat::Archivable>();
            }
            return std::shared_ptr<plat::Archivable>(
                std::make_shared<ArchivedColor>(plat::Color{*red, *green, *blue, *alpha}));
        });
    });
}

}  // namespace

plat::Color colorForKey(const plat::UserDefaults& defaults, const std::string& key) {
    registerColorClass();
    auto bytes = defaults.dataForKey(key);
    // Missing bytes and a failed unarchiving both end as null here, so they share one fallback.
    auto archived = bytes ? plat::KeyedUnarchiver::unarchiveObjectWithData<ArchivedColor>(*bytes) : nullptr;
    return archived ? archived->color : plat::Color::blackColor();
}

void setColor(plat::UserDefaults& defaults, const plat::Color& color, const std::string& key) {
    defaults.setData(archivedColor(color), key);
}

plat::Data archivedColor(const plat::Color& color) {
    return plat::KeyedArchiver::archivedDataWithRootObject(ArchivedColor(color));
}

}  // namespace Zorkon
