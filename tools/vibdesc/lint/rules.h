// What the check files of `vibdesc lint` share: the state of one file's lint, the texts that
// messages are made of, and each layer's entry points.
#ifndef VIBDESC_LINT_RULES_H
#define VIBDESC_LINT_RULES_H

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/near_names.h"
#include "lint/checks.h"

namespace vibdesc {

struct Lint {
    const ParsedFile& file;
    std::vector<Diagnostic>& out;
    int vibrator = -1;  // the vibrator element being checked
};

// ---- Texts for messages (message_text.cpp) ----

constexpr bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text);

// A value as a message shows it: in double quotes, control characters escaped, and cut (at a
// character boundary) when long.
std::string Quote(std::string_view text);

std::string Name(const char* name);
std::string Name(const xmlNode* node);

// A child that is not an element, as a message names it.
std::string NodeKind(const xmlNode* node);

// ---- What every layer's checks share (check_names.cpp) ----

// Adds a diagnostic of `check` (a name of kChecks), with the check's severity.
void Report(Lint& lint, Location where, const char* check, std::string message);

bool IsTextLike(const xmlNode* node);
bool IsBlank(const xmlNode* node);

// Where a node stands; for a text, its first byte that is not white space.
Location LocateText(const Lint& lint, const xmlNode* node);

// Attributes that the library does not look up: a name close to a known one is an error (the
// author meant the known one), any other name a warning when `warnUnknown`.
void CheckAttributeNames(Lint& lint, const xmlNode* element, const std::vector<const char*>& known,
                         bool warnUnknown);

// A child element whose name the library does not dispatch on.
void CheckUnknownChild(Lint& lint, const xmlNode* parent, const xmlNode* child,
                       const std::vector<const char*>& known);

void CheckIgnoredText(Lint& lint, const xmlNode* parent, const xmlNode* child);

// Nested elements make a number text of all the text inside them, joined.
bool CheckNested(Lint& lint, const xmlNode* element, const std::string& what, const char* text);

// ---- Numbers (check_numbers.cpp) ----

// What a number text belongs to: the node whose text it is, or the attribute of an element whose
// value it is; `what` names it in messages ("LRA parameter 'F0'").
struct NumberSite {
    const xmlNode* node;
    const xmlAttr* attribute;
    std::string what;
    bool samples = false;      // a wave's numbers, which a device plays
    bool notNegative = false;  // a frequency or a length, which no device has below zero
};

// A text that the library reads as one number (an LRA parameter, "LENGTH"); its value.
float CheckSingleNumber(Lint& lint, const NumberSite& site, const char* text);

// A comma-separated number list, split where the library splits it.
void CheckNumberList(Lint& lint, const NumberSite& site, const char* text);

struct IntegerReading {
    int32_t value = 0;
    bool hasNumber = false;
};

// An integer attribute, read by atoi's rules as the library reads it. `absent` says what the
// field holds when the attribute is left out ("the default 24000").
IntegerReading CheckInteger(Lint& lint, const xmlNode* element, const xmlAttr* attribute,
                            const char* name, const char* value, const std::string& absent);

// A flag attribute; what the library reads.
bool CheckFlag(Lint& lint, const xmlNode* element, const xmlAttr* attribute, const char* name,
               const char* value);

// An integer below zero where only zero and above make sense (a number text says so of itself,
// through NumberSite::notNegative).
void CheckNotNegative(Lint& lint, Location where, const std::string& what, int32_t value);

// ---- Sections (check_sections.cpp) ----

// What the AWAVE sections of one vibrator element add up to: they accumulate, and the last one
// sets the wave count.
struct AWaveTally {
    std::vector<std::size_t> waves;
    std::vector<const xmlNode*> slotNamedBy;  // the first strength element of each slot
    std::size_t sections = 0;
    const xmlNode* lastSection = nullptr;
    const xmlAttr* waveNumAttribute = nullptr;  // of the last section
    IntegerReading waveNum;
};

AWaveTally NewAWaveTally();
void CheckLra(Lint& lint, const xmlNode* section);
void CheckBoundary(Lint& lint, const xmlNode* section);
void CheckAWave(Lint& lint, const xmlNode* section, AWaveTally& tally);
void CheckWaveNum(Lint& lint, const AWaveTally& tally);

// ---- The vibrator element (check_vibrator.cpp) ----

// A vibrator element that the library reads.
void CheckVibrator(Lint& lint, const xmlNode* vibrator);

// A vibrator element that the library refuses, with the number of elements after it that it
// therefore never reads.
void CheckRefusedVibrator(Lint& lint, const xmlNode* vibrator, std::size_t laterVibrators);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_RULES_H
