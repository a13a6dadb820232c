/*
 * Packs an error code and its text into the dictionary delegates receive, with the code stored as
 * a 64-bit integer.
 */
#include "platform/net/NetServiceError.h"

namespace plat::net {

Value netServicesErrorDictionary(NetServicesError code, const std::string& text) {
    Value error(Json::objectValue);
    error[kNetServicesErrorCode] = Json::Int64(static_cast<long>(code));
    error[kNetServicesErrorDomain] = kNetServicesErrorDomain;
    error["NSLocalizedDescription"] = text;
    return error;
}

}  // namespace plat::net
