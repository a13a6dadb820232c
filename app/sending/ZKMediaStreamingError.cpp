/*
 * Builds the errors that end a media stream. The public functions choose the code and the text,
 * and make() puts the text into both the description and the user info, so the two agree.
 */
#include "app/sending/ZKMediaStreamingError.h"

#include "platform/foundation/Localized.h"

#include <filesystem>

namespace ZKMediaStreamingError {

namespace {

plat::Error make(long code, const std::string& description, const std::optional<std::string>& source) {
    plat::Error error{kDomain, code, description, plat::Value(Json::objectValue)};
    error.userInfo["NSLocalizedDescription"] = description;
    if (source) {
        error.userInfo[kSourceURLKey] = *source;
    }
    return error;
}

}  // namespace

plat::Error readFileError(const std::string& filePath) {
    return make(kReadFileError, "Read file error, stop media streaming process.\n File path:" + filePath, filePath);
}

std::optional<plat::Error> stopError(long reason, const std::string& source, bool isFile) {
    std::string text;
    if (reason == kUnsupportedFile) {
        text = plat::localized("Unsupported or corrupted file");
    } else if (reason == kAbortedByDevice) {
        text = plat::localized("Streaming is aborted by device");
    } else {
        return std::nullopt;
    }
    if (isFile) {
        // Only the file name goes into the text, in front and without a space: "/music/a.mp3"
        // gives "(a.mp3)" followed by the message. The full path is still passed on as the source.
        text = "(" + std::filesystem::path(source).filename().string() + ")" + text;
    }
    return make(reason, text, source);
}

plat::Error userCanceledError() {
    return make(kUserCanceled, plat::localized("User canceled media streaming process"), std::nullopt);
}

}  // namespace ZKMediaStreamingError
