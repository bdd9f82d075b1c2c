// The checks of `vibdesc lint`: what the library would read from a description file differently
// from what its author evidently meant.
//
// Severity follows one rule. An error is a place where the library reads a value other than the
// one written, drops something that was written, or stops reading: "fast" read as 0, "True" read
// as false, "lra" ignored, an element without "TYPE", an earlier LRA section thrown away, a comment
// read as a wave. A warning is a place where the library reads what is written, or its default,
// but the file is unclean, inconsistent or incomplete: "48000Hz" (read as 48000), "False" (read
// as false), an unknown attribute, a missing "PLATFORM", sample rates or a wave count that
// disagree with each other.
#ifndef VIBDESC_LINT_CHECKS_H
#define VIBDESC_LINT_CHECKS_H

#include <string>
#include <vector>

#include "lint_source.h"

namespace vibdesc {

enum class Severity { kWarning, kError };

struct Diagnostic {
    Location where;
    Severity severity = Severity::kError;
    std::string check;  // a stable name, such as "no-number"
    std::string message;
};

// The diagnostics of a parsed file, ordered by place.
std::vector<Diagnostic> LintParsedFile(const ParsedFile& file);

// Reads, parses and lints `path`. Returns false, with the reason in `ioError`, when the file
// cannot be read.
bool LintFile(const std::string& path, std::vector<Diagnostic>& diagnostics, std::string& ioError);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_CHECKS_H
