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
//
//   check                 severity  example
//   xml-syntax            error     not well-formed: the library reads nothing from the file
//   xml-warning           warning   libxml2's complaint about a document it still gives
//   no-vibrators          warning   a root element without element children
//   missing-type          error     a vibrator element without "TYPE": reading stops there
//   missing-platform      warning   no "PLATFORM": it reads as "INVALID"
//   name-case             error     "type", "lra", "fs48", "length": ignored
//   unknown-attribute     warning   COLOR="red" on a vibrator or AWAVE element
//   unknown-element       warning   <NOTES> in a vibrator or AWAVE element
//   ignored-text          warning   text straight inside a vibrator or AWAVE element
//   no-number             error     SAMPLE_RATE="fast", <F0>abc</F0>: 0
//   not-an-integer        error     DESC_VER="2.5", "1e3", "0x10": 2, 1, 0
//   trailing-text         warning   "48000Hz", "8.2 ohm": 48000, 8.2
//   out-of-range          error     "99999999999" (saturates), 1e39 (inf), 1e-50 (0)
//   separator             error     "1 2 3", "1;2", an LRA parameter "1,2": 1 alone
//   empty-field           error     "1,,3", "1,2,", an empty list: an extra 0
//   flag-read-as-false    error     "True", "1", "yes", " true": false
//   flag-spelling         warning   "False", "no", "0": false as meant, but not "false"
//   on-haptic-ms-ignored  warning   GG_ON_HAPTIC_MS without GG_ON_HAPTIC_ENABLE="true"
//   sample-rate-range     warning   SAMPLE_RATE_MIN above SAMPLE_RATE_MAX, or SAMPLE_RATE outside
//   repeated-section      error     a second LRA or BOUNDARY section: the earlier one is lost
//   repeated-parameter    error     F0 twice in one LRA section: the last wins
//   section-stray-node    error     a comment or text inside LRA or BOUNDARY: an entry of its own
//   nested-element        error     elements inside a number element: all its text, joined
//   empty-strength        warning   <Fs8/>: no wave, and an error in the library's log
//   wave-from-comment     error     a comment inside a strength element: a wave
//   wave-from-text        warning   text straight inside a strength element: a wave
//   wave-num-mismatch     warning   WAVE_NUM other than the wave count of the fullest slot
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
