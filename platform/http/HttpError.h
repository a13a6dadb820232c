#pragma once
// Errors of the HTTP client. The code says what failed; userInfo carries "status" (and the
// response's "contentType") where a response arrived.

#include "platform/foundation/Error.h"

#include <string>

namespace plat::http {

// The client's worker thread may finish a transfer while the program's statics are being
// destroyed, so errors are made from the literal, never from the std::string.
inline constexpr char kHttpErrorDomainName[] = "plat.http.HttpErrorDomain";
inline const std::string kHttpErrorDomain = kHttpErrorDomainName;

enum class HttpErrorCode : long {
    BadStatus = 1,       // the status is outside the accepted range
    BadContentType = 2,  // the content type is not among the accepted ones
    Transport = 3,       // no connection, a reset, a malformed answer, an answer too large
    Timeout = 4,         // the connect or total time-out passed
    Cancelled = 5,
    BadBody = 6,     // a JSON answer that does not parse
    BadRequest = 7,  // a URL that is not http or https, a file part that cannot be read
};

Error httpError(HttpErrorCode code, const std::string& description);

}  // namespace plat::http
