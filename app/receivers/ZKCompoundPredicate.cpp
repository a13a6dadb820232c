/*
 * Serves "and" and "or" with one loop: m_all is the answer when no subpredicate decides, its
 * opposite the answer once one does.
 */
#include "app/receivers/ZKCompoundPredicate.h"

std::shared_ptr<ZKCompoundPredicate> ZKCompoundPredicate::andPredicateWithSubpredicates(Subpredicates subpredicates) {
    return std::shared_ptr<ZKCompoundPredicate>(new ZKCompoundPredicate(true, std::move(subpredicates)));
}

std::shared_ptr<ZKCompoundPredicate> ZKCompoundPredicate::orPredicateWithSubpredicates(Subpredicates subpredicates) {
    return std::shared_ptr<ZKCompoundPredicate>(new ZKCompoundPredicate(false, std::move(subpredicates)));
}

ZKCompoundPredicate::ZKCompoundPredicate(bool all, Subpredicates subpredicates)
    : m_all(all), m_subpredicates(std::move(subpredicates)) {}

bool ZKCompoundPredicate::evaluate(const ZKPrototypeDevice& device) const {
    for (const auto& predicate : m_subpredicates) {
        // For "and" a false result differs from m_all and gives false; for "or" a true one gives
        // true. Null entries are skipped.
        if (predicate && predicate->evaluate(device) != m_all) {
            return !m_all;
        }
    }
    return m_all;
}
