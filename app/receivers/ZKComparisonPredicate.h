#pragma once
// One condition on a receiver record's value: a LIKE pattern (see ZKLike), "== nil" or "== YES".
// A value the record lacks matches no pattern.

#include "app/receivers/ZKLike.h"
#include "app/receivers/ZKPredicate.h"

#include <memory>
#include <optional>
#include <string>

class ZKComparisonPredicate : public ZKPredicate {
public:
    // The record values a condition can read. `family` is the announced parameter "family";
    // `isClientModeEnable` is bit 21 of the service bit mask.
    enum class Key { family, vendor, ipAddress, isClientModeEnable };

    static std::shared_ptr<ZKComparisonPredicate> like(Key key, std::string pattern, ZKLike::Options options);
    static std::shared_ptr<ZKComparisonPredicate> isNil(Key key);
    static std::shared_ptr<ZKComparisonPredicate> isYes(Key key);

    bool evaluate(const ZKPrototypeDevice& device) const override;

private:
    enum class Operator { like, isNil, isYes };
    ZKComparisonPredicate(Key key, Operator op, std::string pattern, ZKLike::Options options);
    static std::optional<std::string> textValue(Key key, const ZKPrototypeDevice& device);

    Key m_key;
    Operator m_operator;
    std::string m_pattern;
    ZKLike::Options m_options;
};
