#include "lint/check_table.h"

#include <iterator>

namespace vibdesc {

// In the order README's table lists them: the whole file, names, values, sections, waves.
const CheckInfo kChecks[] = {
        {"xml-syntax", Severity::kError,
         "the file is not well-formed XML: the library reads nothing from it"},
        {"xml-warning", Severity::kWarning,
         "libxml2 complains about a document that it still gives"},
        {"no-vibrators", Severity::kWarning,
         "the root element holds no vibrator element: no record is read"},
        {"missing-type", Severity::kError,
         "a vibrator element without \"TYPE\": reading stops there, later elements are not read"},
        {"duplicate-type", Severity::kWarning,
         "the same \"TYPE\" twice, in one file or across the files of one run"},
        {"empty-or-padded", Severity::kWarning,
         "an empty \"TYPE\" or \"PLATFORM\", or one with spaces around it, read as written"},
        {"missing-platform", Severity::kWarning, "no \"PLATFORM\": it reads as \"INVALID\""},
        {"name-case", Severity::kError,
         "a known name in another case (\"type\", \"lra\", \"fs48\"): ignored"},
        {"misspelt-name", Severity::kError,
         "a name a letter or two from a known one (\"SAMPLE_RAET\", \"BOUNDRY\", \"Fs42\"): "
         "ignored"},
        {"unknown-attribute", Severity::kWarning,
         "an attribute that the library does not read (COLOR=\"red\")"},
        {"unknown-element", Severity::kWarning,
         "an element that the library does not read (<NOTES> in a vibrator)"},
        {"ignored-text", Severity::kWarning, "text straight inside a vibrator or AWAVE element"},
        {"no-number", Severity::kError,
         "a value that holds no number (SAMPLE_RATE=\"fast\"): it reads as 0, not the default"},
        {"not-an-integer", Severity::kError,
         "\"2.5\", \"1e3\", \"0x10\" for an integer: read as 2, 1, 0"},
        {"trailing-text", Severity::kWarning,
         "text behind a number (\"48000Hz\", LENGTH=\"4 ms\"): ignored"},
        {"magnitude-lost", Severity::kError,
         "text behind a number that would change it by orders of magnitude (\"48,000\", \"48k\"): "
         "read as 48"},
        {"out-of-range", Severity::kError,
         "\"99999999999\" saturates; 1e39 reads as infinity, 1e-50 as 0"},
        {"separator", Severity::kError, "\"1 2 3\", \"1;2\": the first number alone is read"},
        {"empty-field", Severity::kError, "\"1,,3\", \"1,2,\", an empty list: an extra 0"},
        {"negative-value", Severity::kError,
         "a negative sample rate, GG_ON_HAPTIC_MS, WAVE_NUM or LENGTH"},
        {"flag-read-as-false", Severity::kError,
         "\"True\", \"1\", \"yes\", \" true\": a flag is true only for \"true\""},
        {"flag-spelling", Severity::kWarning,
         "\"False\", \"no\", \"0\": false as meant, but a flag is written \"false\""},
        {"on-haptic-ms-ignored", Severity::kWarning,
         "GG_ON_HAPTIC_MS without GG_ON_HAPTIC_ENABLE=\"true\": not read"},
        {"sample-rate-range", Severity::kWarning,
         "SAMPLE_RATE_MIN above SAMPLE_RATE_MAX, or SAMPLE_RATE outside them"},
        {"repeated-section", Severity::kError,
         "a second LRA or BOUNDARY section: only the last is read"},
        {"repeated-parameter", Severity::kError, "a name twice in one LRA section: the last wins"},
        {"section-stray-node", Severity::kError,
         "a comment or text inside LRA or BOUNDARY: an entry of its own"},
        {"nested-element", Severity::kError,
         "elements inside a number element: all its text is read, joined"},
        {"repeated-awave", Severity::kWarning,
         "a second AWAVE section: the tables add up, WAVE_NUM is the last one's"},
        {"slot-synonyms", Severity::kWarning,
         "both names of one strength slot (Fs48 and DefaultStrength): their waves add up"},
        {"empty-strength", Severity::kWarning,
         "<Fs8/>: no wave, and an error in the library's log"},
        {"wave-from-comment", Severity::kError,
         "a comment inside a strength element: read as a wave"},
        {"wave-from-text", Severity::kWarning,
         "text straight inside a strength element: read as a wave"},
        {"non-finite-sample", Severity::kError, "\"nan\" or \"inf\" among a wave's samples"},
        {"wave-num-mismatch", Severity::kWarning,
         "WAVE_NUM other than the wave count of the fullest slot"},
        {"bad-suppression", Severity::kWarning,
         "a vibdesc-lint comment with an unknown check, or where the library reads it as data"},
};

const std::size_t kCheckCount = std::size(kChecks);

const CheckInfo* FindCheck(std::string_view name) {
    for (const CheckInfo& check : kChecks) {
        if (name == check.name) return &check;
    }
    return nullptr;
}

std::size_t CheckIndex(std::string_view name) {
    return static_cast<std::size_t>(FindCheck(name) - kChecks);
}

}  // namespace vibdesc
