/*
 * Translates the words of a configuration into lint's formats and severities, and applies them to
 * diagnostics. Two static tables hold the words; the lookups scan them and LintConfigWords lists
 * the format names from the same table. FilterOf turns a Config into a filter, which Configure
 * applies to one diagnostic at a time.
 */
#include "lint/settings.h"

namespace vibdesc {
namespace {

Severity SeverityNamed(const std::string& word) {
    for (const auto& [name, severity] : SeverityWords()) {
        if (name == word) return severity;
    }
    // A word outside the table reads as a warning; no error is raised here.
    return Severity::kWarning;
}

}  // namespace

const std::vector<std::pair<std::string, LintFormat>>& LintFormats() {
    static const std::vector<std::pair<std::string, LintFormat>> formats = {
            {"text", LintFormat::kText},
            {"json", LintFormat::kJson},
            {"sarif", LintFormat::kSarif},
            {"github", LintFormat::kGithub}};
    return formats;
}

const std::vector<std::pair<std::string, Severity>>& SeverityWords() {
    static const std::vector<std::pair<std::string, Severity>> words = {
            {"warning", Severity::kWarning}, {"error", Severity::kError}};
    return words;
}

LintFormat FormatNamed(const std::string& word) {
    for (const auto& [name, format] : LintFormats()) {
        if (name == word) return format;
    }
    return LintFormat::kText;
}

ConfigWords LintConfigWords() {
    ConfigWords words;
    for (std::size_t i = 0; i < kCheckCount; ++i) words.checks.push_back(kChecks[i].name);
    // Bound by reference because c_str() must point into the static table; a copy's pointer would
    // dangle after each pass.
    for (const auto& format : LintFormats()) words.formats.push_back(format.first.c_str());
    return words;
}

DiagnosticFilter FilterOf(const Config& config) {
    DiagnosticFilter filter;
    filter.enabled.insert(config.enable.value.begin(), config.enable.value.end());
    filter.disabled.insert(config.disable.value.begin(), config.disable.value.end());
    filter.minimum = SeverityNamed(config.minSeverity.value);
    for (const auto& [check, level] : config.severity) {
        filter.severity[check] = SeverityNamed(level.value);
    }
    return filter;
}

bool Configure(const DiagnosticFilter& filter, Diagnostic& diagnostic) {
    const auto configured = filter.severity.find(diagnostic.check);
    // Comes before the minimum is tested, so a warning configured as an error passes a minimum of
    // error.
    if (configured != filter.severity.end()) diagnostic.severity = configured->second;
    // A check both enabled and disabled is dropped.
    return diagnostic.severity >= filter.minimum &&
           (filter.enabled.empty() || filter.enabled.count(diagnostic.check) != 0) &&
           filter.disabled.count(diagnostic.check) == 0;
}

}  // namespace vibdesc
