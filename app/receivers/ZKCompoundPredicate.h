#pragma once
// All or any of several predicates, evaluated in order and stopping at the first that decides.
// No subpredicates: "and" holds, "or" does not.

#include "app/receivers/ZKPredicate.h"

#include <memory>
#include <vector>

class ZKCompoundPredicate : public ZKPredicate {
public:
    using Subpredicates = std::vector<std::shared_ptr<ZKPredicate>>;

    static std::shared_ptr<ZKCompoundPredicate> andPredicateWithSubpredicates(Subpredicates subpredicates);
    static std::shared_ptr<ZKCompoundPredicate> orPredicateWithSubpredicates(Subpredicates subpredicates);

    bool evaluate(const ZKPrototypeDevice& device) const override;

private:
    ZKCompoundPredicate(bool all, Subpredicates subpredicates);

    bool m_all;
    Subpredicates m_subpredicates;
};
