#pragma once
// Shares the link of a played web video on the social network and tells who the signed-in user
// is. The native share dialog is used when it can be presented, else the web feed dialog with the
// link as its only parameter. Main thread; the client's handlers run there too.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class ZKFBShareController {
public:
    using ShareCompletion = std::function<void(bool success, const std::optional<plat::Error>& error)>;
    using UserIDCompletion =
        std::function<void(const std::optional<std::string>& userID, const std::optional<plat::Error>& error)>;

    inline static const std::string kErrorDomain = "ZKFBShareControllerErrorDomain";
    static constexpr long kErrorNotLoggedIn = 1000;
    inline static const std::string kNotLoggedInText = "Facebook not loggin.";

    // The completion (which may be empty) hears whether the share went through.
    static void shareVideoURLviaQOVLA(const plat::URL& videoURL, const std::string& title, ShareCompletion completion);
    // "k=v&..." into a dictionary: the value percent-decoded (UTF-8; "+" stays "+"); a piece
    // without "=" or whose value does not decode is left out, a later key replaces an earlier one,
    // and whatever follows a second "=" is ignored.
    static std::map<std::string, std::string> parseURLParams(const std::string& query);
    // The signed-in user's id, or the error of the request; without an open session the error
    // kErrorNotLoggedIn (nothing at all when there is no completion).
    static void getUserID(UserIDCompletion completion);
};
