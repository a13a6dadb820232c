#pragma once
// The document provider's folder for picker tests: by default a.pdf, b.doc, c.docx, d.ppt and
// e.png, and f.doc, a link to a file outside; the setting "documentProviderPath" points at it.

#include "platform/foundation/Value.h"
#include "tests/support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace providerfolder {

inline const std::vector<std::string> kPickerTypes = {"public.image", "com.microsoft.word.doc",
                                                      "com.microsoft.excel.xls", "com.microsoft.powerpoint.ppt"};

inline std::filesystem::path make(const TestHome& home, const std::vector<std::string>& names = {
                                                            "a.pdf", "b.doc", "c.docx", "d.ppt", "e.png"}) {
    const auto folder = home.path() / "provider";
    std::filesystem::create_directories(folder);
    for (const auto& name : names) {
        std::ofstream(folder / name) << "content of " << name;
    }
    std::ofstream(home.path() / "outside.doc") << "secret";
    std::filesystem::create_symlink(home.path() / "outside.doc", folder / "f.doc");
    plat::Value settings(Json::objectValue);
    settings["documentProviderPath"] = folder.string();
    home.writeConfig(settings);
    return folder;
}

}  // namespace providerfolder
