#pragma once
// What every text node offers its users: the UTF-8 text, set and read back as set.

#include <string>

namespace lumo2d {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;

    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace lumo2d
