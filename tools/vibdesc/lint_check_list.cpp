/*
 * Holds the fixed table of lint checks and renders it as aligned text. CheckListText goes over the
 * table twice: a first pass finds the widest name, and a second pads each row to that width. The
 * table is constant and nothing else is shared, so the text can be built at any time after static
 * initialization and comes out the same on each call.
 */
#include "lint_check_list.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vibdesc {

// A const array at namespace scope has internal linkage by default; the extern declaration in the
// included header is what makes this one visible to other source files. The row order is the order
// of the printed lines.
const CheckSummary kCheckSummaries[] = {
        {"xml-syntax", "error", "not well-formed: the library reads nothing from the file"},
        {"xml-warning", "warning", "libxml2's complaint about a document it still gives"},
        {"no-vibrators", "warning", "a root element without element children"},
        {"missing-type", "error", "a vibrator element without TYPE: reading stops there"},
        {"missing-platform", "warning", "no PLATFORM: it reads as \"INVALID\""},
        {"name-case", "error", "\"type\", \"lra\", \"fs48\": names that match only in case"},
        {"unknown-attribute", "warning", "an attribute the library passes over"},
        {"unknown-element", "warning", "an element the library passes over"},
        {"ignored-text", "warning", "text straight inside a vibrator or AWAVE element"},
        {"no-number", "error", "SAMPLE_RATE=\"fast\": reads as 0"},
        {"not-an-integer", "error", "DESC_VER=\"2.5\": reads as 2"},
        {"trailing-text", "warning", "\"48000Hz\": reads as 48000"},
        {"out-of-range", "error", "\"99999999999\" saturates, 1e39 reads as infinity"},
        {"separator", "error", "\"1 2 3\": reads as 1 alone"},
        {"empty-field", "error", "\"1,,3\", \"1,2,\": an extra 0"},
        {"flag-read-as-false", "error", "\"True\", \"1\", \"yes\": read as false"},
        {"flag-spelling", "warning", "\"False\", \"no\": false as meant, but not \"false\""},
        {"on-haptic-ms-ignored", "warning", "GG_ON_HAPTIC_MS without GG_ON_HAPTIC_ENABLE=\"true\""},
        {"sample-rate-range", "warning",
         "SAMPLE_RATE_MIN above SAMPLE_RATE_MAX, or SAMPLE_RATE outside"},
        {"repeated-section", "error", "a second LRA or BOUNDARY: the earlier one is lost"},
        {"repeated-parameter", "error", "F0 twice in one LRA section: the last wins"},
        {"section-stray-node", "error", "a comment or text inside LRA or BOUNDARY: an entry"},
        {"nested-element", "error", "elements inside a number element: all its text, joined"},
        {"empty-strength", "warning", "<Fs8/>: no wave"},
        {"wave-from-comment", "error", "a comment inside a strength element: a wave"},
        {"wave-from-text", "warning", "text straight inside a strength element: a wave"},
        {"wave-num-mismatch", "warning", "WAVE_NUM other than the fullest slot's wave count"},
};
// The element count has to be taken here, where the array's size is known: the header declares the
// array without a bound, so sizeof would not compile for its users.
const size_t kCheckSummaryCount = sizeof kCheckSummaries / sizeof kCheckSummaries[0];

// Each row becomes one line with a two-space indent, three columns and a newline at the end, the
// last row included.
std::string CheckListText() {
    // The longest name in the table, "on-haptic-ms-ignored", makes this 20.
    size_t width = 0;
    for (const CheckSummary& check : kCheckSummaries)
        width = std::max(width, std::strlen(check.name));
    std::string text;
    for (const CheckSummary& check : kCheckSummaries) {
        std::string line = "  " + std::string(check.name);
        // Two spaces separate the longest name from the severity. With a width of 20, the 9
        // letters of "separator" are followed by 20 + 2 - 9 = 13 spaces.
        line.append(width + 2 - std::strlen(check.name), ' ');
        line += check.severity;
        // The severity column is 9 wide: "warning" gets 2 spaces and "error" 4. A severity longer
        // than 9 characters would wrap this unsigned subtraction round to a huge count.
        line.append(9 - std::strlen(check.severity), ' ');
        text += line + check.finds + "\n";
    }
    return text;
}

}  // namespace vibdesc
