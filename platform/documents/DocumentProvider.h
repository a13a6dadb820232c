#pragma once
// The one document provider the document picker offers: a folder (the setting
// "documentProviderPath", by default the user's Documents folder). It lists the files of the
// asked types, by extension without case, and imports one by copying it into a fresh Inbox
// folder under the app's temporary folder. Only files that really lie in the folder are offered:
// a link that leads out of it is not.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::documents {

inline const std::string kUTTypeImage = "public.image";

class DocumentProvider {
public:
    using ImportCompletion = std::function<void(std::optional<plat::URL> copy, std::optional<plat::Error> error)>;

    // The provider of the setting, or the given folder.
    DocumentProvider();
    explicit DocumentProvider(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return m_folder; }

    // File names of the folder whose kind is one of the types, sorted.
    std::vector<std::string> documents(const std::vector<std::string>& types) const;
    // Copies a listed file into a fresh Inbox folder; the completion runs on the main queue.
    void importDocument(const std::string& name, const std::vector<std::string>& types,
                        ImportCompletion completion) const;

    // The extensions a type stands for ("public.image": jpg, jpeg, png, gif).
    static std::vector<std::string> extensionsForType(const std::string& type);

private:
    std::filesystem::path m_folder;
};

}  // namespace plat::documents
