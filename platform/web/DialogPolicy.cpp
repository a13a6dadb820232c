#include "platform/web/DialogPolicy.h"

#include <string>

namespace plat::web::DialogPolicy {

bool answersHere(const plat::Value& params) {
    return params["type"].asString() == "beforeunload";
}

plat::Value answerTo(const plat::Value& params) {
    plat::Value answer(Json::objectValue);
    answer["accept"] = answersHere(params);
    return answer;
}

}  // namespace plat::web::DialogPolicy
