// Fake receivers for a person to try the app against: a dongle on its own ports (discovery,
// control channel, picture channel, web page) and, when asked, a screen box and an announced Cast
// device, until SIGTERM or SIGINT. Prints one line per picture the dongle's projector receives.
// While the dongle plays a film, a song or an address it reports the playing time each second.
// With --game the dongle offers the party game too: it asks for host control, makes every app
// that connects its host and lists its features, "game" among them.
//
// On SIGUSR1 the Cast device ends its application and refuses to launch the picture and media
// receivers of the settings (LUMORA_CONFIG); on SIGUSR2 it launches them again. With
// --cast-refuses-media it refuses the media receiver from the start, and launches the picture one.
//
//   lumora_fake_receivers [--secret S] [--screen-box] [--cast] [--cast-refuses-media] [--game]

#include "platform/core/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/peers/FakeCastReceiver.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/FakeScreenBox.h"
#include "tests/support/peers/PlayingTimeReports.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kPictureTag = 2;

// "picture <n>: <w>x<h> centre <r>,<g>,<b>", or why the picture cannot be read.
std::string describePicture(const support::ProjectorFrame& frame, int number) {
    std::string line = "picture " + std::to_string(number) + ": ";
    const auto image = plat::decodeJPEG(frame.payload);
    if (!image) {
        return line + "not a JPEG (" + std::to_string(frame.payload.size()) + " bytes)";
    }
    const uint32_t centre = image->pixel(image->width() / 2, image->height() / 2);
    return line + std::to_string(image->width()) + "x" + std::to_string(image->height()) + " centre " +
           std::to_string((centre >> 16) & 0xff) + "," + std::to_string((centre >> 8) & 0xff) + "," +
           std::to_string(centre & 0xff);
}

int usage() {
    std::fprintf(stderr,
                 "usage: lumora_fake_receivers [--secret S] [--screen-box] [--cast] [--cast-refuses-media] [--game]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    support::FakeDongleHost::Options options;
    // A dongle of the app's family in client mode (0x200000: found at any address) offering the
    // default features 0x3DF.
    options.dongle.remoteReply =
        "LUMOREMOTE:vendor=lumora:family=lumora:model=LD1:lumora.service.ios=2003df:hostname=Living:srcvers=1.2";
    bool screenBox = false;
    bool cast = false;
    bool refusesMedia = false;
    bool game = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--secret") == 0 && i + 1 < argc) {
            options.dongle.secret = argv[++i];
        } else if (std::strcmp(argv[i], "--screen-box") == 0) {
            screenBox = true;
        } else if (std::strcmp(argv[i], "--cast") == 0) {
            cast = true;
        } else if (std::strcmp(argv[i], "--cast-refuses-media") == 0) {
            cast = refusesMedia = true;
        } else if (std::strcmp(argv[i], "--game") == 0) {
            game = true;
        } else {
            return usage();
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalFd < 0) {
        std::perror("lumora_fake_receivers: signalfd");
        return 1;
    }

    std::mutex printing;
    int pictures = 0;
    options.projector.keepPayloads = false;
    std::shared_ptr<support::PlayingTimeReports> times;  // under `printing`
    options.projector.onFrame = [&](const support::ProjectorFrame& frame) {
        if (frame.tag != kPictureTag) {
            std::shared_ptr<support::PlayingTimeReports> reports;
            {
                std::lock_guard lock(printing);
                reports = times;
            }
            if (reports) {
                reports->observe(frame);
            }
            return;
        }
        std::lock_guard lock(printing);
        std::printf("%s\n", describePicture(frame, ++pictures).c_str());
        std::fflush(stdout);
    };
    std::unique_ptr<support::FakeDongleHost> dongle;
    std::unique_ptr<support::FakeScreenBox> box;
    std::unique_ptr<support::FakeCastReceiver> castReceiver;
    try {
        if (game) {
            // Bit 23 asks for host control: the features then come from the dongle's service list.
            options.dongle.remoteReply =
                "LUMOREMOTE:vendor=lumora:family=lumora:model=LD1:lumora.service.ios=a003df:hostname=Living:srcvers=1."
                "2";
        }
        dongle = std::make_unique<support::FakeDongleHost>(options);
        {
            std::lock_guard lock(printing);
            times = support::PlayingTimeReports::create(dongle->projector());
        }
        if (game) {
            plat::Value service;
            for (const char* feature : {"photo", "camera", "music", "video", "document", "web", "game"}) {
                service["result"][feature] = "enable";
            }
            dongle->dongle().answerMethod("common.get_service", service);
            dongle->dongle().followMethod(
                "common.set_device_description",
                R"({"jsonrpc":"2.0","method":"common.assign_role","params":{"role":"host"},"id":1})");
        }
        if (screenBox) {
            box = std::make_unique<support::FakeScreenBox>();
        }
        if (cast) {
            support::FakeCastReceiver::Options castOptions;
            castOptions.announce = true;
            if (refusesMedia) {
                castOptions.failingApplications.insert(plat::Settings::shared().castMediaAppId());
            }
            castReceiver = std::make_unique<support::FakeCastReceiver>(castOptions);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumora_fake_receivers: %s\n", error.what());
        return 1;
    }
    {
        std::lock_guard lock(printing);
        std::printf("dongle: discovery on UDP %u and %u, pictures on TCP %u, web on TCP %u\n",
                    unsigned(dongle->dongle().remotePort()), unsigned(dongle->dongle().projectorPort()),
                    unsigned(dongle->projector().port()), unsigned(dongle->webPort()));
        if (box) {
            std::printf("screen box: JSON-RPC on %s:%u\n", box->address().c_str(), unsigned(box->port()));
        }
        if (castReceiver) {
            std::printf("cast: TLS on port %u, announced as _googlecast._tcp\n", unsigned(castReceiver->port()));
        }
        std::fflush(stdout);
    }

    auto& loop = plat::RunLoop::main();
    loop.addFdSource(signalFd, POLLIN, [&](short) {
        signalfd_siginfo info{};
        bool quit = false;
        while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const bool refuse = info.ssi_signo == SIGUSR1;
            if ((refuse || info.ssi_signo == SIGUSR2) && castReceiver) {
                using Answer = support::FakeCastReceiver::LaunchAnswer;
                for (const auto& application :
                     {plat::Settings::shared().castPictureAppId(), plat::Settings::shared().castMediaAppId()}) {
                    castReceiver->setLaunchAnswer(application, refuse ? Answer::Refuses : Answer::Launches);
                }
                if (refuse) {
                    castReceiver->endApplication();
                }
                std::printf("cast: %s\n", refuse ? "ended its application, refuses launches" : "launches again");
                std::fflush(stdout);
            } else {
                quit = true;
            }
        }
        if (quit) {
            loop.stop();
        }
    });
    loop.run();
    {
        std::lock_guard lock(printing);
        times.reset();
    }
    castReceiver.reset();
    box.reset();
    dongle.reset();
    close(signalFd);
    return 0;
}
