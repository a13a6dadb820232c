// The lumora program.

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

std::filesystem::path bundlePath() {
    if (const char* env = std::getenv("LUMORA_BUNDLE"); env && *env) {
        return env;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "lumora" / "resources";
        if (std::filesystem::exists(installed / "Info.plist")) {
            return installed;
        }
    }
    return LUMORA_SOURCE_BUNDLE;
}

// Reads one string value of the top-level dictionary of a property list.
std::optional<std::string> infoString(const std::filesystem::path& plist, const char* key) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(plist.c_str()) != tinyxml2::XML_SUCCESS) {
        return std::nullopt;
    }
    auto* root = doc.FirstChildElement("plist");
    auto* dict = root ? root->FirstChildElement("dict") : nullptr;
    for (auto* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
        if (k->GetText() && std::strcmp(k->GetText(), key) == 0) {
            auto* value = k->NextSiblingElement();
            if (value && std::strcmp(value->Name(), "string") == 0) {
                return std::string(value->GetText() ? value->GetText() : "");
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        auto plist = bundlePath() / "Info.plist";
        auto version = infoString(plist, "CFBundleShortVersionString");
        if (!version) {
            std::cerr << "lumora: cannot read the version from " << plist << "\n";
            return 1;
        }
        std::cout << "lumora " << *version << "\n";
        return 0;
    }
    std::cout << "lumora: the app is not built yet\n";
    return 0;
}
