#include "platform/web/BrowserArguments.h"

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>

namespace plat::web {

namespace {

const char* const kFlags[] = {
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--remote-debugging-pipe",
    "--hide-scrollbars",
    "--mute-audio",
    // A key scrolls the page at once: a smooth scroll drops the scroll of a key that comes as it
    // ends (End pressed as Space's glide stops did nothing).
    "--disable-smooth-scrolling",
    "--force-color-profile=srgb",
    // No page of its own: each page is one a view asked for, so no idle renderer waits beside them.
    "--no-startup-window",
    // No extensions, and so no checks for their updates.
    "--disable-extensions",
    // Every window would render its (never shown) address bar's popups in a renderer of their own.
    // At rest every process would wake every few seconds: to look for hung threads (HangWatcher,
    // the GPU process's too) and to hand freed memory back (PartitionAllocMemoryReclaimer, done on
    // memory pressure still). Half a minute after its start the browser would fill the databases of
    // its usage models (SegmentationPlatform), a few seconds of work for a browser UI no one sees.
    // In the background it would ask Google for the time (NetworkTimeServiceQuerying) and for its
    // page-load prediction models (OptimizationHints), and retry while unanswered; a web view needs
    // neither (certificates are checked against the system's clock). Nor does it look for cast
    // devices on the network (MediaRouter, DialMediaRouteProvider). A plain http address is fetched
    // as given: no service-binding record is asked, whose answer would send the page over TLS first
    // (UseDnsHttpsSvcb).
    "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,EnableHangWatcher,EnableHangWatcherOnGpuProcess,"
    "PartitionAllocMemoryReclaimer,SegmentationPlatform,SegmentationPlatformUkmEngine,NetworkTimeServiceQuerying,"
    "OptimizationHints,MediaRouter,DialMediaRouteProvider,UseDnsHttpsSvcb",
    // Three minutes after its start the browser would time how fast this machine runs an on-device
    // language model, in a helper of its own that then stays. Told the machine's class (2: too slow
    // for one) it times nothing; no page needs such a model.
    "--optimization-guide-performance-class=2",
    // Online, the browser would ask Google's accounts server which accounts are signed in, at its
    // start and again and again while unanswered. Its own account server is one that resolves to
    // nothing (see the rules below); pages of accounts.google.com load as any page does.
    "--gaia-url=https://gaia.invalid",
    // Updates stay off, yet the browser still asks Google's update server for one component at its
    // start and every minute after, and while that goes unanswered its network service wakes four
    // times a second. These names resolve to nothing here, so no such request leaves the machine:
    // updates and component downloads, the time, models and hints, field trials, safe browsing's
    // lists and autofill's, and the browser's own accounts; no page needs them.
    "--host-resolver-rules=MAP update.googleapis.com ~NOTFOUND, MAP clients2.google.com ~NOTFOUND, "
    "MAP clients2.googleusercontent.com ~NOTFOUND, MAP redirector.gvt1.com ~NOTFOUND, "
    "MAP edgedl.me.gvt1.com ~NOTFOUND, MAP optimizationguide-pa.googleapis.com ~NOTFOUND, "
    "MAP clientservices.googleapis.com ~NOTFOUND, MAP safebrowsing.googleapis.com ~NOTFOUND, "
    "MAP content-autofill.googleapis.com ~NOTFOUND, MAP gaia.invalid ~NOTFOUND",
};

const char* const kListFlags[] = {"--disable-features", "--enable-features", "--host-resolver-rules"};

// The list flag `argument` is one of ("" for none).
std::string listFlagOf(const std::string& argument) {
    for (const char* flag : kListFlags) {
        const std::string prefix = std::string(flag) + "=";
        if (argument.rfind(prefix, 0) == 0) {
            return flag;
        }
    }
    return "";
}

}  // namespace

std::string BrowserArguments::program() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / "chromium";
        if (access(candidate.c_str(), X_OK) != 0) {
            continue;
        }
        std::error_code error;
        const auto resolved = std::filesystem::weakly_canonical(candidate, error);
        if (!error && resolved == kDistributionLauncher && access(kDistributionProgram, X_OK) == 0) {
            return kDistributionProgram;
        }
        return candidate.string();
    }
    return access(kDistributionProgram, X_OK) == 0 ? kDistributionProgram : "chromium";  // else its start says so
}

std::vector<std::string> BrowserArguments::forProfile(const std::filesystem::path& profile, bool asRoot) {
    std::vector<std::string> arguments(std::begin(kFlags), std::end(kFlags));
    if (asRoot) {
        arguments.insert(arguments.begin() + 1, kNoSandbox);
    }
    arguments.push_back("--user-data-dir=" + profile.string());
    return merged(arguments);
}

std::vector<std::pair<std::string, std::string>> BrowserArguments::environment(const std::filesystem::path& home) {
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_STATE_HOME", (home / ".local/state").string()}};
}

std::vector<std::string> BrowserArguments::merged(const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    std::map<std::string, size_t> placed;  // list flag -> its place in result
    for (const auto& argument : arguments) {
        const std::string flag = listFlagOf(argument);
        if (flag.empty()) {
            result.push_back(argument);
            continue;
        }
        const std::string values = argument.substr(flag.size() + 1);
        auto found = placed.find(flag);
        if (found == placed.end()) {
            placed.emplace(flag, result.size());
            result.push_back(argument);
        } else if (!values.empty()) {
            std::string& first = result[found->second];
            first += (first.size() > flag.size() + 1 ? "," : "") + values;
        }
    }
    return result;
}

}  // namespace plat::web
