#pragma once
// A filter over receiver records that a scanner may apply to what it finds.

class ZKPrototypeDevice;

class ZKPredicate {
public:
    virtual ~ZKPredicate() = default;
    virtual bool evaluate(const ZKPrototypeDevice& device) const = 0;
};
