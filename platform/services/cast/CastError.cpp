/*
 * Builds an Error in the Cast domain, storing the code as its numeric value.
 */
#include "platform/services/cast/CastError.h"

namespace plat::cast {

Error castError(CastErrorCode code, const std::string& description) {
    Error error;
    error.domain = kCastErrorDomain;
    error.code = long(code);
    error.localizedDescription = description;
    return error;
}

}  // namespace plat::cast
