#include "lint/check_table.h"

#include <iterator>

namespace vibdesc {

const CheckInfo kChecks[] = {
#define CHECK(name, severity, description) {name, Severity::severity, description},
#include "lint/checks.def"
#undef CHECK
};

const std::size_t kCheckCount = std::size(kChecks);

const CheckInfo* FindCheck(std::string_view name) {
    for (const CheckInfo& check : kChecks) {
        if (name == check.name) return &check;
    }
    return nullptr;
}

std::size_t CheckIndex(std::string_view name) {
    return static_cast<std::size_t>(FindCheck(name) - kChecks);
}

}  // namespace vibdesc
