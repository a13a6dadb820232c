#pragma once
// The errors that end a media stream, in the domain "com.zorkon.mediastreaming.errordoamin". The
// user info holds the description and, except for a cancel by the user, the entry
// "kZKMediaStreamingSourceURL" with the file path or the address.

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace ZKMediaStreamingError {

inline const std::string kDomain = "com.zorkon.mediastreaming.errordoamin";
inline const std::string kSourceURLKey = "kZKMediaStreamingSourceURL";

constexpr long kReadFileError = 0;
constexpr long kUnsupportedFile = 5;
constexpr long kAbortedByDevice = 6;
constexpr long kUserCanceled = 3072;

plat::Error readFileError(const std::string& filePath);
// The end the receiver gives with `reason`: an error for 5 and 6, none for any other reason.
// A file names itself in the text; an address does not.
std::optional<plat::Error> stopError(long reason, const std::string& source, bool isFile);
plat::Error userCanceledError();

}  // namespace ZKMediaStreamingError

inline const std::string kZKMediaStreamingErrorDomain = ZKMediaStreamingError::kDomain;
