/*
 * Chooses the answer from the dialog's type alone: "alert" gives accept true, "confirm" or an
 * unknown type false.
 */
#include "platform/web/DialogPolicy.h"

#include <string>

namespace plat::web::DialogPolicy {

plat::Value answerTo(const plat::Value& params) {
    plat::Value answer(Json::objectValue);
    const std::string type = params["type"].asString();
    answer["accept"] = type == "alert" || type == "beforeunload";
    return answer;
}

}  // namespace plat::web::DialogPolicy
