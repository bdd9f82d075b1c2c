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
    // The library reads nothing of the file, or stops reading it, here: the check can be hidden
    // from the output, but the exit status still says that the file is broken.
    bool breaksReading = false;
};

extern const CheckInfo kChecks[];
extern const std::size_t kCheckCount;

// What a check means to the device, and how to fix what it reports (explanations.def).
struct CheckExplanation {
    const char* why;
    const char* fix;
};

// The check of that name, or null.
const CheckInfo* FindCheck(std::string_view name);

// The explanation of kChecks[index].
const CheckExplanation& ExplanationOf(std::size_t index);

// Its index in kChecks; the name must be one of them.
std::size_t CheckIndex(std::string_view name);

inline const char* SeverityName(Severity severity) {
    return severity == Severity::kError ? "error" : "warning";
}

}  // namespace vibdesc

#endif  // VIBDESC_LINT_CHECK_TABLE_H
