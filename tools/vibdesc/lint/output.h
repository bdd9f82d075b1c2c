// The output formats of `vibdesc lint`, over one list of diagnostics per file: the checks never
// know which format they end in.
#ifndef VIBDESC_LINT_OUTPUT_H
#define VIBDESC_LINT_OUTPUT_H

#include <string>
#include <vector>

#include "core/text.h"
#include "lint/checks.h"

namespace vibdesc {

enum class LintFormat {
    kText,    // file:line:col: severity: message [check], one line each
    kJson,    // an array of diagnostic objects
    kSarif,   // SARIF 2.1.0, every check a rule
    kGithub,  // GitHub Actions workflow commands
};

struct FileReport {
    std::string name;     // as messages call the file ("<stdin>" for standard input)
    bool read = true;     // false: the file could not be read, for `ioError`
    std::string ioError;  // why
    std::vector<Diagnostic> diagnostics;
    std::string text;  // the file's bytes, for --show-source
};

// The whole output for the files, in order. `colour` and `showSource` (each diagnostic followed
// by its line and a caret under its column, as compilers show them) apply to text alone.
std::string FormatDiagnostics(const std::vector<FileReport>& files, LintFormat format, bool colour,
                              bool showSource = false);

// "3 errors, 2 warnings in 1 file": what text output sums up on stderr.
std::string CountLine(const std::vector<FileReport>& files);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_OUTPUT_H
