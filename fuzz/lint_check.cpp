/*
 * Runs one input through lint and then through the library, both by the path of the same
 * MemoryFile, and returns the first broken expectation as text, or an empty string. Diagnostics
 * must be named, worded and placed within the parsed text, and the two readers must agree on
 * whether there is a document.
 */
#include "lint_check.h"

#include <vector>

#include "kel_vibrator_desc.h"
#include "lint/checks.h"
#include "memory_file.h"

namespace kel_fuzz {

std::string CheckLintFile(const uint8_t* data, size_t size) {
    const MemoryFile file(data, size);
    if (!file.written()) return "";  // the machine's trouble, not the input's
    vibdesc::ParsedFile parsed;
    std::string ioError;
    if (!vibdesc::ParseDescriptionFile(file.path(), parsed, ioError)) {
        return "lint could not read a readable file: " + ioError;
    }
    const bool lintHasDocument = parsed.doc != nullptr;
    const std::vector<vibdesc::Diagnostic> diagnostics = vibdesc::LintParsedFile(parsed);
    const long lines = static_cast<long>(parsed.lineStarts.size());
    for (const vibdesc::Diagnostic& d : diagnostics) {
        if (d.check.empty() || d.message.empty()) return "a diagnostic without a name or message";
        if (d.where.line < 1 || d.where.line > lines + 1 || d.where.column < 1) {
            return "diagnostic [" + d.check + "] at " + std::to_string(d.where.line) + ":" +
                   std::to_string(d.where.column) + " lies outside a file of " +
                   std::to_string(lines) + " lines";
        }
        // An offset equal to the size passes, so a diagnostic may point at the end of the text.
        // The sign is tested before the cast, which would turn a negative offset into a huge one.
        if (d.where.offset != vibdesc::Location::kUnknown &&
            (d.where.offset < 0 || static_cast<std::size_t>(d.where.offset) > parsed.text.size())) {
            return "diagnostic [" + d.check + "] at byte " + std::to_string(d.where.offset) +
                   " lies outside a file of " + std::to_string(parsed.text.size()) + " bytes";
        }
    }
    // Lint must read the nodes the library reads: both or neither get a document.
    std::vector<KelVibratorDesc> descs;
    const int32_t status = ParseSingleVibratorDesc(descs, file.path());
    // Equal truth values mean disagreement: -2 although lint has a document, or another status
    // although it has none. Other error statuses count as having a document.
    if ((status == -2) == lintHasDocument) {
        return "lint and the library disagree on whether the file is a document (status " +
               std::to_string(status) + ")";
    }
    return "";
}

}  // namespace kel_fuzz
