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
// With --media-seconds N every film or song lasts N seconds: the dongle then reports its end, the
// box reports its player as a box does (load, length, each second, end) and the Cast device's media
// ends. Each receiver prints, with the time of day, what it hears of media and session ends.
//
//   lumora_fake_receivers [--secret S] [--screen-box] [--cast] [--cast-refuses-media] [--game]
//                         [--media-seconds N]

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/services/cast/CastNamespaces.h"
#include "tests/support/peers/FakeCastReceiver.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/FakeScreenBox.h"
#include "tests/support/peers/PlayingTimeReports.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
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
                 "usage: lumora_fake_receivers [--secret S] [--screen-box] [--cast] [--cast-refuses-media] "
                 "[--game] [--media-seconds N]\n");
    return 2;
}

// The time of day, to the millisecond.
std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const auto seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts.tm_hour, parts.tm_min, parts.tm_sec, int(millis));
    return text;
}

plat::Value oneParameter(const char* name, double value) {
    plat::Value params(Json::objectValue);
    params[name] = value;
    return params;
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
    double mediaSeconds = 0;  // 0: media never end by themselves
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
        } else if (std::strcmp(argv[i], "--media-seconds") == 0 && i + 1 < argc) {
            mediaSeconds = std::atof(argv[++i]);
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
    std::optional<double> dongleStreamStart;             // under `printing`
    options.projector.onFrame = [&](const support::ProjectorFrame& frame) {
        if (frame.tag == support::PlayingTimeReports::kMediaTag) {
            enum : uint32_t { kFileStart = 1, kStop = 2, kAudioStart = 22 };
            std::lock_guard lock(printing);
            if (frame.words[0] == kFileStart || frame.words[0] == kAudioStart) {
                dongleStreamStart = plat::Clock::now();
            } else if (frame.words[0] == kStop) {
                dongleStreamStart.reset();
                std::printf("%s dongle: stop\n", stamp().c_str());
                std::fflush(stdout);
            }
        }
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
            if (mediaSeconds > 0) {
                castOptions.mediaDuration = mediaSeconds;
            }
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

    // What the receivers hear of media and session ends, and the media that end by themselves.
    size_t boxHeard = 0, castHeard = 0;
    bool pictureChannel = false;
    std::optional<double> boxPlayStart;
    int boxReported = 0;
    const auto watch = plat::Timer::scheduledTimer(0.02, true, [&](plat::Timer&) {
        const double now = plat::Clock::now();
        std::lock_guard lock(printing);
        if (dongle->projector().isConnected() != pictureChannel) {
            pictureChannel = !pictureChannel;
            std::printf("%s dongle: picture channel %s\n", stamp().c_str(), pictureChannel ? "open" : "closed");
        }
        if (mediaSeconds > 0 && dongleStreamStart && now - *dongleStreamStart >= mediaSeconds) {
            dongleStreamStart.reset();
            dongle->projector().sendMediaCommand(2);  // the stream's end, as the dongle reports it
            std::printf("%s dongle: reported the end\n", stamp().c_str());
        }
        if (box) {
            const auto messages = box->messages();
            for (; boxHeard < messages.size(); ++boxHeard) {
                const auto& method = messages[boxHeard].method;
                if (method == "play") {
                    boxPlayStart = now;
                    boxReported = 0;
                    box->notify("lumoraplayer.onloadstart", plat::Value());
                    if (mediaSeconds > 0) {
                        box->notify("lumoraplayer.ondurationchange", oneParameter("duration", mediaSeconds));
                    }
                } else if (method == "stop") {
                    boxPlayStart.reset();
                }
                if (method != "heartbeat" && method != "increase_volume" && method != "decrease_volume") {
                    std::printf("%s box: %s\n", stamp().c_str(), method.c_str());
                }
            }
            if (boxPlayStart && int(now - *boxPlayStart) > boxReported) {
                ++boxReported;
                box->notify("lumoraplayer.ontimeupdate", oneParameter("time", boxReported));
                if (mediaSeconds > 0 && boxReported >= mediaSeconds) {
                    boxPlayStart.reset();
                    box->notify("lumoraplayer.onend", plat::Value());
                    std::printf("%s box: reported the end\n", stamp().c_str());
                }
            }
        }
        if (castReceiver) {
            const auto received = castReceiver->received();
            for (; castHeard < received.size(); ++castHeard) {
                const auto payload = plat::parseJson(received[castHeard].payloadUtf8);
                const auto type = payload && payload->isObject() ? (*payload)["type"].asString() : "";
                if ((received[castHeard].nameSpace == plat::cast::kMediaNamespace && type != "GET_STATUS") ||
                    type == "CLOSE") {
                    std::printf("%s cast: %s\n", stamp().c_str(), type.c_str());
                }
            }
        }
        std::fflush(stdout);
    });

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
    watch->invalidate();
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
