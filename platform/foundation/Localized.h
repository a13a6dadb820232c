#pragma once
// Every user-visible text passes through localized(): the English text is looked up in the main
// bundle's <language>.lproj/<table>.strings ("Localizable" unless a table is named) and comes back
// unchanged when there is no entry.

#include <string>

namespace plat {

std::string localized(const std::string& englishText);
std::string localized(const std::string& englishText, const std::string& table);

}  // namespace plat
