#pragma once
// What the main job walks against, on two hosts of a bridge: a whole fake dongle with the dongle's
// own ports on one ("Living", a car dongle of the lumora family that offers photo, camera,
// document and web), and the app's host on the other, entered on this thread while the world
// lives, with the maker's cloud serving the web entry page and a reachability probe. The app's
// home gets the settings, one photo and a two-page PDF of known colours.

#include "app/receivers/ZKGenericDeviceScanner.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/PdfFixture.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"
#include "tests/support/peers/MockCloud.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct MainJobColour {
    int red, green, blue;
};

class MainJobNetnsWorld {
public:
    // The photo: 400 x 300, red on the left half, blue on the right.
    static constexpr MainJobColour kPhotoLeft{220, 40, 40};
    static constexpr MainJobColour kPhotoRight{40, 60, 210};
    // The document's two pages, one colour each.
    static constexpr MainJobColour kPageOne{230, 128, 26};
    static constexpr MainJobColour kPageTwo{26, 153, 153};
    // The web entry page: four quadrants, clockwise from the top left.
    static constexpr MainJobColour kQuadrants[4] = {{190, 30, 60}, {30, 170, 70}, {240, 200, 40}, {50, 60, 180}};
    static constexpr uint32_t kPictureTag = 2;

    // Throws std::runtime_error when a part cannot be set up.
    MainJobNetnsWorld(const TestHome& home, const std::string& prefix) : hosts(2, prefix) {
        writePhoto(home.path() / "Pictures");
        writeDocument(home.path() / "Documents");
        // The probe timer runs on a pooled thread that may sit in another namespace, where the
        // interfaces it would list are not this host's.
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{hosts.broadcastAddress()});
        {
            support::NetNamespace::Enter inside(hosts.host(1));
            support::FakeDongleHost::Options options;  // the dongle's own ports
            options.dongle.remoteReply =
                "LUMOREMOTE:vendor=lumora:family=lumora:type=car:lumora.service.ios=2003df:hostname=Living";
            dongle.emplace(options);
        }
        phone.emplace(hosts.host(0));
        probe.emplace([](const support::RecordedRequest&) {
            return support::LoopbackHttpService::text("<html></html>", 200, "text/html");
        });
        cloud.emplace();
        cloud->script("/webdefault.php", 200, entryPage(), "text/html");
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["discoverySecret"] = "0123456789abcdef";
        settings["reachabilityProbeURL"] = probe->baseURL() + "/";
        settings["reachabilityProbeURLCN"] = probe->baseURL() + "/";
        settings["cloudHost"] = cloud->host();
        settings["cameraSource"] = "synthetic";
        home.writeConfig(settings);
    }
    ~MainJobNetnsWorld() {
        cloud.reset();
        probe.reset();
        phone.reset();
        dongle.reset();
    }
    MainJobNetnsWorld(const MainJobNetnsWorld&) = delete;
    MainJobNetnsWorld& operator=(const MainJobNetnsWorld&) = delete;

    // The projector's pictures so far.
    std::vector<support::ProjectorFrame> pictures() { return dongle->projector().framesWithTag(kPictureTag); }
    std::string dongleAddress() const { return hosts.address(1); }

    support::BridgedHosts hosts;
    std::optional<support::FakeDongleHost> dongle;
    std::optional<support::NetNamespace::Enter> phone;  // the app's host from here on
    std::optional<support::LoopbackHttpService> probe;
    std::optional<support::MockCloud> cloud;  // on the app's host

private:
    static void writePhoto(const std::filesystem::path& folder) {
        plat::Image photo(400, 300);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const auto c = x < 200 ? kPhotoLeft : kPhotoRight;
                photo.mutablePixels()[size_t(y) * 400 + size_t(x)] =
                    plat::premultipliedPixel(uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 255);
            }
        }
        std::filesystem::create_directories(folder);
        if (!plat::files::writeFileAtomically(folder / "colours.jpg", *plat::encodeJPEG(photo, 0.95))) {
            throw std::runtime_error("cannot write the photo");
        }
    }
    static void writeDocument(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        auto page = [](MainJobColour c) {
            return pdffixture::Page{400, 300, c.red / 255.0, c.green / 255.0, c.blue / 255.0};
        };
        pdffixture::writePdf(folder / "pages.pdf", {page(kPageOne), page(kPageTwo)});
    }
    static std::string entryPage() {
        auto css = [](MainJobColour c) {
            return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
        };
        return R"(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><style>
body { margin: 0; display: grid; grid-template: 50vh 50vh / 50vw 50vw; overflow: hidden; }
</style></head><body>
<div style="background:)" +
               css(kQuadrants[0]) + R"("></div><div style="background:)" + css(kQuadrants[1]) + R"("></div>
<div style="background:)" +
               css(kQuadrants[3]) + R"("></div><div style="background:)" + css(kQuadrants[2]) + R"("></div>
</body></html>)";
    }
};
