/*
 * Makes the client's errors from the literal domain name, with a default Value last.
 */
#include "platform/http/HttpError.h"

namespace plat::http {

Error httpError(HttpErrorCode code, const std::string& description) {
    return Error{kHttpErrorDomainName, static_cast<long>(code), description, Value()};
}

}  // namespace plat::http
