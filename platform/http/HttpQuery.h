#pragma once
// The query of a request target read as parameters: pairs split at "&", name and value at the
// first "=", both percent-decoded once ("+" stays a "+"). A pair without "=", with an empty name
// or with a name that does not decode is dropped; a value that does not decode is kept as
// nothing; of repeated names the last wins.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plat::http {

using QueryParameters = std::map<std::string, std::optional<std::string>>;

QueryParameters parseQuery(std::string_view query);
// The parameters of the query of a request target ("/path?a=1"); none without a "?".
QueryParameters queryParametersOf(std::string_view uri);

}  // namespace plat::http
