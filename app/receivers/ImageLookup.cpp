/*
 * Finds a bundled image through one helper that resolves the path, reads the file and decodes it,
 * tried with the suffixed name first.
 */
#include "app/receivers/ImageLookup.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"

#include <filesystem>

namespace ImageLookup {

namespace {

std::optional<plat::Image> resourceImage(const std::string& name) {
    // Judged on the joined name: "icon" + "-dark" asks for a PNG, while "icon.jpg" + "-dark" gives
    // "icon.jpg-dark", which has an extension already.
    const bool hasExtension = std::filesystem::path(name).has_extension();
    const auto path = plat::Bundle::main().pathForResource(name, hasExtension ? "" : "png");
    if (!path) {
        return std::nullopt;
    }
    const auto bytes = plat::files::readFile(*path);
    return bytes ? plat::decodeImage(*bytes) : std::nullopt;
}

}  // namespace

std::optional<plat::Image> imageNamed(const std::string& name, const std::string& suffix) {
    if (auto image = resourceImage(name + suffix)) {
        return image;
    }
    return resourceImage(name);
}

}  // namespace ImageLookup
