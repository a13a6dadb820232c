/*
 * Evaluates one test on a receiver record in two steps: textValue fetches the chosen value as
 * optional text, then the operator judges it. Instances come from the three factories, which leave
 * the pattern empty where the operator does not read it.
 */
#include "app/receivers/ZKComparisonPredicate.h"

#include "app/receivers/ZKPrototypeDevice.h"
#include "app/receivers/ZKRemoteHost.h"

std::shared_ptr<ZKComparisonPredicate> ZKComparisonPredicate::like(Key key, std::string pattern,
                                                                   ZKLike::Options options) {
    return std::shared_ptr<ZKComparisonPredicate>(
        new ZKComparisonPredicate(key, Operator::like, std::move(pattern), options));
}

std::shared_ptr<ZKComparisonPredicate> ZKComparisonPredicate::isNil(Key key) {
    return std::shared_ptr<ZKComparisonPredicate>(new ZKComparisonPredicate(key, Operator::isNil, {}, {}));
}

std::shared_ptr<ZKComparisonPredicate> ZKComparisonPredicate::isYes(Key key) {
    return std::shared_ptr<ZKComparisonPredicate>(new ZKComparisonPredicate(key, Operator::isYes, {}, {}));
}

ZKComparisonPredicate::ZKComparisonPredicate(Key key, Operator op, std::string pattern, ZKLike::Options options)
    : m_key(key), m_operator(op), m_pattern(std::move(pattern)), m_options(options) {}

std::optional<std::string> ZKComparisonPredicate::textValue(Key key, const ZKPrototypeDevice& device) {
    switch (key) {
        case Key::family:
            return device.objectForKey("family");
        case Key::vendor:
            return device.vendor();
        case Key::ipAddress:
            return device.ipAddress();
        case Key::isClientModeEnable:
            // The bit is turned into text so that all keys share one return type. It is never
            // absent, so isNil on this key is always false.
            return (device.serviceBitMask() & ZKRemoteHost::kClientModeBit) != 0 ? "1" : "0";
    }
    return std::nullopt;
}

bool ZKComparisonPredicate::evaluate(const ZKPrototypeDevice& device) const {
    const auto value = textValue(m_key, device);
    switch (m_operator) {
        case Operator::like:
            // An absent value is rejected before the pattern is tried, so not even a match-all
            // pattern accepts it.
            return value && ZKLike::matches(*value, m_pattern, m_options);
        case Operator::isNil:
            return !value;
        case Operator::isYes:
            // An absent value compares unequal. With the text keys, exactly "1" counts as yes,
            // while "YES" or "true" does not.
            return value == "1";
    }
    return false;
}
