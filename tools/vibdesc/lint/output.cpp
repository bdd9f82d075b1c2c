/*
 * Turns the per-file reports into the final output by handing the whole list to the formatter of
 * the chosen format, and separately tallies errors and warnings for a one-line summary.
 */
#include "lint/output.h"

#include <cstdio>

#include "core/text.h"
#include "lint/formats.h"

namespace vibdesc {

// Bytes that are not UTF-8 (in a file name, say) become U+FFFD rather than an exception.
std::string JsonDocument(const Json& json) {
    // The `false` leaves valid non-ASCII characters unescaped.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string CountLine(const std::vector<FileReport>& files) {
    size_t errors = 0;
    size_t warnings = 0;
    for (const FileReport& file : files) {
        // An unreadable file counts as an error by itself, so one such file without diagnostics
        // gives 1 error, not 0.
        errors += file.read ? 0 : 1;
        for (const Diagnostic& d : file.diagnostics) {
            (d.severity == Severity::kError ? errors : warnings) += 1;
        }
    }
    return Count(errors, "error", "errors") + ", " + Count(warnings, "warning", "warnings") +
           " in " + Count(files.size(), "file", "files") + "\n";
}

std::string FormatDiagnostics(const std::vector<FileReport>& files, LintFormat format, bool colour,
                              bool showSource) {
    switch (format) {
        case LintFormat::kText:
            return TextFormat(files, colour, showSource);
        case LintFormat::kJson:
            return JsonFormat(files);
        case LintFormat::kSarif:
            return SarifFormat(files);
        case LintFormat::kGithub:
            return GithubFormat(files);
    }
    return "";
}

}  // namespace vibdesc
