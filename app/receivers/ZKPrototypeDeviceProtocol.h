#pragma once
// What every receiver record may answer besides its fields: an order against another receiver and
// a context dictionary. Both are optional; a kind that orders its records says so through
// respondsToCompare().

#include <map>
#include <optional>
#include <string>

class ZKPrototypeDevice;

enum class ZKComparisonResult : long { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

class ZKPrototypeDeviceProtocol {
public:
    virtual ~ZKPrototypeDeviceProtocol() = default;

    virtual bool respondsToCompare() const { return false; }
    virtual ZKComparisonResult compare(const ZKPrototypeDevice& /*other*/) const {
        return ZKComparisonResult::OrderedSame;
    }
    virtual std::optional<std::map<std::string, std::string>> context() const { return std::nullopt; }
};
