// lint's side of the project's configuration (core/config.h): the checks, formats and severities
// that a vibdesc.toml may name, and what its settings do to one file's diagnostics.
#ifndef VIBDESC_LINT_SETTINGS_H
#define VIBDESC_LINT_SETTINGS_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "lint/checks.h"
#include "lint/output.h"

namespace vibdesc {

// The words that a configuration's lint settings may use, from lint's own tables.
ConfigWords LintConfigWords();

// --format's words and what each stands for; --min-severity's.
const std::vector<std::pair<std::string, LintFormat>>& LintFormats();
const std::vector<std::pair<std::string, Severity>>& SeverityWords();

LintFormat FormatNamed(const std::string& word);

// Which diagnostics of a file are reported, and at what severity.
struct DiagnosticFilter {
    std::set<std::string> enabled;  // empty: all
    std::set<std::string> disabled;
    Severity minimum = Severity::kWarning;
    std::map<std::string, Severity> severity;  // a check's own, where it is configured
};

DiagnosticFilter FilterOf(const Config& config);

// Gives the diagnostic its configured severity, and says whether it is reported (whatever a
// suppression comment says: that is the caller's to weigh).
bool Configure(const DiagnosticFilter& filter, Diagnostic& diagnostic);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_SETTINGS_H
