// The names of lint's checks with their severity and what each finds, for `vibdesc lint --help`,
// the manual page generated from it and the shell completion.
#ifndef VIBDESC_LINT_CHECK_LIST_H
#define VIBDESC_LINT_CHECK_LIST_H

#include <string>

namespace vibdesc {

struct CheckSummary {
    const char* name;
    const char* severity;  // "error" or "warning"
    const char* finds;
};

// Every check that lint_checks.cpp reports, in the order of lint_checks.h's table.
extern const CheckSummary kCheckSummaries[];
extern const size_t kCheckSummaryCount;

// The checks as lines of a help text: name, severity, what it finds.
std::string CheckListText();

}  // namespace vibdesc

#endif  // VIBDESC_LINT_CHECK_LIST_H
