#pragma once
// The browser's program and its arguments, as they reach it: the app starts the browser's own
// program, not a distribution's launcher script in front of it (which reorders the arguments and
// exports keys for Google's services). The page sandbox stays on unless the app runs as root,
// where the browser cannot sandbox itself. Names of the browser's own services (updates,
// components, models) resolve to nothing, so nothing leaves the machine for a host no page asked
// for. A flag the browser reads once (the last one wins) is given once, its lists joined. The
// browser gets a home of its own, so that what it keeps outside its profile (settings, caches,
// crash reports, downloads) stays in the app's home.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class BrowserArguments {
public:
    // The launcher Debian installs as chromium on the PATH, and the program it starts.
    static constexpr const char* kDistributionLauncher = "/usr/bin/chromium";
    static constexpr const char* kDistributionProgram = "/usr/lib/chromium/chromium";
    static constexpr const char* kNoSandbox = "--no-sandbox";

    // The first chromium on the PATH; for the distribution's launcher, or when there is none on
    // the PATH, the distribution's program.
    static std::string program();
    // The arguments after the program for a browser on `profile`.
    static std::vector<std::string> forProfile(const std::filesystem::path& profile, bool asRoot);
    // The variables the browser runs with: `home` as its home and the folders it would look up
    // from there.
    static std::vector<std::pair<std::string, std::string>> environment(const std::filesystem::path& home);
    // `arguments` with each list flag (--disable-features, --enable-features, --host-resolver-rules)
    // given once, at its first place, its values joined in order.
    static std::vector<std::string> merged(const std::vector<std::string>& arguments);
};

}  // namespace plat::web
