// The checks of `vibdesc lint`: what the library would read from a description file differently
// from what its author evidently meant. Each check, with its severity and a line that describes
// it, is named in checks.def; the checks are split along the library's layers:
// check_numbers.cpp (number and flag texts), check_sections.cpp (LRA, BOUNDARY, AWAVE),
// check_vibrator.cpp (a vibrator element's attributes and children) and check_file.cpp (the
// whole file, TYPE across the files of a run, and the file's own suppressions), over
// check_names.cpp, which they all share.
//
// Severity follows one rule. An error is a place where the library reads a value other than the
// one written, drops something that was written, or stops reading ("fast" read as 0, "True" read
// as false, "lra" ignored, an element without "TYPE", an earlier LRA section thrown away, a
// comment read as a wave), or where it reads a value that no device can use (a negative sample
// rate, a "nan" sample). A warning is a place where the library reads what is written, or its
// default, but the file is unclean, inconsistent or incomplete: "48000Hz" (read as 48000),
// "False" (read as false), an unknown attribute, a missing "PLATFORM", two vibrators of one TYPE.
#ifndef VIBDESC_LINT_CHECKS_H
#define VIBDESC_LINT_CHECKS_H

#include <map>
#include <string>
#include <vector>

#include "lint/check_table.h"
#include "lint/source.h"

namespace vibdesc {

struct Diagnostic {
    Location where;
    Severity severity = Severity::kError;
    std::string check;  // a name of kChecks, such as "no-number"
    std::string message;
    int vibrator = -1;  // the index of the vibrator element it concerns, or -1
    // Turned off by the file's own comment; kept only for a check that breaks reading, which
    // still fails the file.
    bool suppressed = false;
};

// What the files of one run share: the batch entry reads a device's files together, so a TYPE
// may clash across them. Keyed by TYPE: where it was first seen.
struct LintRun {
    struct Seen {
        std::string file;
        long line = 0;
    };
    std::map<std::string, Seen> types;
};

// The diagnostics of a parsed file, ordered by place, less those that the file's own
// suppressions turn off (a check that breaks reading stays, marked `suppressed`). `run` may be
// null for a file on its own.
std::vector<Diagnostic> LintParsedFile(const ParsedFile& file, LintRun* run = nullptr);

// Reads `path` ("-": standard input) once, as lint reads every file: refused in WhyUnreadable's
// words (no bytes, a binary file), else parsed into `file`, which messages call `name`, and
// linted. Returns false, with the reason in `ioError`, when the file cannot be read.
bool ReadAndLintFile(const std::string& path, const std::string& name, ParsedFile& file,
                     std::vector<Diagnostic>& diagnostics, std::string& ioError,
                     LintRun* run = nullptr);

// ReadAndLintFile of a file that holds `bytes`, which are `file.text` on return, whatever lint
// says of them.
bool LintBytes(std::string bytes, const std::string& name, ParsedFile& file,
               std::vector<Diagnostic>& diagnostics, std::string& ioError, LintRun* run = nullptr);

// Reads (once), parses and lints `path` ("-": standard input). Returns false, with the reason
// in `ioError`, when the file cannot be read. `text`, when given, receives the file's text in
// UTF-8 (converted from its own encoding where libxml2 converts it), for showing its lines.
bool LintFile(const std::string& path, std::vector<Diagnostic>& diagnostics, std::string& ioError,
              LintRun* run = nullptr, std::string* text = nullptr);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_CHECKS_H
