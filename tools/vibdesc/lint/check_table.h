// Every check of `vibdesc lint` in one table: its name, its severity and one line that describes
// it. --list-checks, README's table and the rules of the SARIF output all come from here.
#ifndef VIBDESC_LINT_CHECK_TABLE_H
#define VIBDESC_LINT_CHECK_TABLE_H

#include <cstddef>
#include <string_view>

namespace vibdesc {

enum class Severity { kWarning, kError };

struct CheckInfo {
    const char* name;
    Severity severity;
    const char* description;
};

extern const CheckInfo kChecks[];
extern const std::size_t kCheckCount;

// The check of that name, or null.
const CheckInfo* FindCheck(std::string_view name);

// Its index in kChecks; the name must be one of them.
std::size_t CheckIndex(std::string_view name);

inline const char* SeverityName(Severity severity) {
    return severity == Severity::kError ? "error" : "warning";
}

}  // namespace vibdesc

#endif  // VIBDESC_LINT_CHECK_TABLE_H
