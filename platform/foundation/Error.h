#pragma once
// An error delivered to the failure callback of an asynchronous call.

#include "platform/foundation/Value.h"

#include <string>

namespace plat {

struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
    Value userInfo;
};

}  // namespace plat
