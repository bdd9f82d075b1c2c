/*
 * Walks the XML tree of a vibrator description and reports what the library would misread, ignore
 * or refuse. LintFile parses the file and LintParsedFile hands each element under the root to
 * CheckVibrator, which judges the attributes first and then the LRA, BOUNDARY and AWAVE sections.
 * Number texts go through the kel readers, so a message can state the value that results. All
 * findings pass through Report into one vector shared by way of the Lint struct. The walk does not
 * visit places in file order, so the findings of a parsed document are sorted by line and column
 * at the end.
 */
#include "lint_checks.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>
#include <type_traits>

#include "dump_format.h"
#include "kel_vibrator_desc.h"
#include "reader/description_schema.h"
#include "reader/number_text.h"
#include "reader/xml.h"

namespace vibdesc {
namespace {

using kel::AsChars;
using kel::AsXml;

// The context handed to each check. It holds references and owns nothing, so the parsed file and
// the vector must outlive it.
struct Lint {
    const ParsedFile& file;
    std::vector<Diagnostic>& out;
};

// Checks may report in whatever order suits them, since LintParsedFile sorts a parsed document's
// findings afterwards. The call order shows only among findings at the same line and column. The
// check names passed in are string literals.
void Report(Lint& lint, Location where, Severity severity, const char* check, std::string message) {
    lint.out.push_back(Diagnostic{where, severity, check, std::move(message)});
}

// ---- Texts for messages ----

constexpr bool IsCSpace(char c) {
    // The range from tab to carriage return also takes in newline, vertical tab and form feed.
    // Together with the space this is the C locale's isspace set, but independent of the current
    // locale and well defined for negative char values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result is a view into the same bytes, not a copy. LocateText depends on that: it subtracts
// pointers to find how much leading white space was dropped.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A value as a message shows it: in double quotes, control characters escaped, and cut (at a
// character boundary) when long.
std::string Quote(std::string_view text) {
    // Counted in bytes of the source text, before escaping, so the quoted form can be longer than
    // this.
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the c < 0x20
        // test below, which would escape the bytes of non-ASCII characters.
        const auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut waits for a byte that starts
        // a character. A two-byte character at bytes 39 and 40 is shown whole and the cut falls at
        // byte 41. A text of exactly 40 bytes ends the loop first and gets no dots.
        if (i >= kShown && (c & 0xC0) != 0x80) {
            out += "...";
            break;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // An escape such as \x1b takes four characters and the terminator.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Name(const char* name) {
    return "'" + std::string(name) + "'";
}

// A node without a name gives '' instead of constructing a string from a null pointer.
std::string Name(const xmlNode* node) {
    return Name(node->name != nullptr ? AsChars(node->name) : "");
}

// A child that is not an element, as a message names it.
std::string NodeKind(const xmlNode* node) {
    // Text and CDATA are quoted without their surrounding white space, so indentation does not use
    // up the 40 bytes that Quote shows.
    switch (node->type) {
        case XML_TEXT_NODE:
            return "text " + Quote(Trim(AsChars(node->content)));
        case XML_CDATA_SECTION_NODE:
            return "CDATA section " + Quote(Trim(AsChars(node->content)));
        case XML_COMMENT_NODE:
            return "a comment";
        case XML_PI_NODE:
            return "processing instruction " + Name(node);
        case XML_ENTITY_REF_NODE:
            return "entity reference '&" + std::string(AsChars(node->name)) + ";'";
        default:
            return "node " + Name(node);
    }
}

// Folds ASCII letters only; other bytes must match exactly. Strings of different length differ at
// the shorter one's terminator, so neither pointer runs past its end, and reaching '\0' in a here
// means that b ends too.
bool EqualsIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b)) return false;
        if (*a == '\0') return true;
    }
}

// The known name that `name` matches only when case is ignored, or null.
const char* CaseMatch(const char* name, const std::vector<const char*>& known) {
    // An exact match would be returned as well, so callers have to rule that out first:
    // CheckAttributeNames does it with IsKnown, and the callers of CheckUnknownChild by trying the
    // known names before. Otherwise a message would suggest the very name that was written.
    for (const char* candidate : known) {
        if (EqualsIgnoringCase(name, candidate)) return candidate;
    }
    return nullptr;
}

// Compares byte for byte, case included, so "type" is not known where the list has "TYPE".
bool IsKnown(const char* name, const std::vector<const char*>& known) {
    return std::any_of(known.begin(), known.end(),
                       [name](const char* k) { return std::strcmp(name, k) == 0; });
}

// Looks at direct children only. Comments, text and CDATA do not count, so a number element with a
// comment in it is still checked as a plain number.
bool HasElementChild(const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) return true;
    }
    return false;
}

bool IsTextLike(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The white space that indents elements can appear in the tree as text nodes of its own; this
// keeps it from being reported as stray text.
bool IsBlank(const xmlNode* node) {
    return node->content == nullptr || Trim(AsChars(node->content)).empty();
}

// ---- Numbers ----

// What a number text belongs to: the node whose text it is, or the attribute of an element whose
// value it is; `what` names it in messages ("LRA parameter 'F0'").
struct NumberSite {
    // With a null attribute this is the node whose text is read; otherwise it is the element that
    // carries the attribute.
    const xmlNode* node;
    const xmlAttr* attribute;
    std::string what;
};

// The offset counts bytes from the start of the value as the check read it; the locating functions
// turn it into a place in the file.
Location SiteAt(const Lint& lint, const NumberSite& site, std::size_t offset) {
    return site.attribute != nullptr
                   ? LocateInAttributeValue(lint.file, site.node, site.attribute, offset)
                   : LocateInText(lint.file, site.node, offset);
}

// A field gets one fault at most. Where several apply, the order of the tests in ReadField
// decides, so "1e39 Hz" is an overflow and its trailing text goes unmentioned.
enum class FieldFault {
    kNone,
    kEmpty,        // nothing but white space: reads as 0
    kNoNumber,     // reads as 0
    kMoreNumbers,  // another number behind the first, which alone is read
    kTrailing,     // other text behind the number, ignored
    kOverflow,     // beyond the float range: an infinity
    kUnderflow,    // too small for a float: 0
};

// The pointers lead into the text that was read and are valid only as long as that text is. For a
// field that is empty or holds no number, all three mark the first byte behind the leading white
// space, or the field's end.
struct Field {
    FieldFault fault = FieldFault::kNone;
    float value = 0;
    const char* number = nullptr;  // the number's first byte (behind leading white space)
    const char* numberEnd = nullptr;
    const char* rest = nullptr;  // the first byte of what follows the number, spaces skipped
};

// Tells a number that was rounded down to zero from one written as zero. Only the digits before
// the exponent count: "1e-60" has a nonzero one, while "0e5" has none, since the scan stops at the
// e.
bool HasNonZeroDigit(const char* first, const char* last) {
    if (first != last && (*first == '+' || *first == '-')) ++first;
    // At least one character must follow the 0x prefix. In hexadecimal e is a digit, which is why
    // the exponent marker tested below changes to p.
    const bool hex = last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
    for (const char* p = hex ? first + 2 : first; p != last; ++p) {
        const char c = *p;
        if (hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')) break;
        if ((c >= '1' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) {
            return true;
        }
    }
    return false;
}

// Reads one field [first, fieldEnd) of a text that ends at textEnd, exactly as the library reads
// it (kel::ReadFloat from the field's start), and says what is wrong with it.
Field ReadField(const char* first, const char* fieldEnd, const char* textEnd) {
    // The limits must satisfy first <= fieldEnd <= textEnd.
    Field field;
    const char* p = first;
    while (p != fieldEnd && IsCSpace(*p)) ++p;
    // Set before the early returns below, so that ReportField has valid places to point at for
    // these faults too.
    field.number = p;
    field.numberEnd = p;
    field.rest = p;
    // Tested before the number is read, because ReadFloat finds no number here either and the
    // field would be reported as text that is no number.
    if (p == fieldEnd) {
        field.fault = FieldFault::kEmpty;
        return field;
    }
    // An end that still equals first after the call means that no number was found.
    const char* end = first;
    field.value = kel::ReadFloat(first, textEnd, &end);
    if (end == first) {
        field.fault = FieldFault::kNoNumber;
        return field;
    }
    field.numberEnd = end;
    // The scan for trailing white space stops at fieldEnd or at another kind of byte, so it needs
    // the number to end no later than the field does.
    const char* rest = end;
    while (rest != fieldEnd && IsCSpace(*rest)) ++rest;
    field.rest = rest;
    // A written infinity such as "-inf" is meant as one and passes. For "1e39" the first byte
    // behind the optional sign is a digit, so the infinity must come from overflow: the largest
    // float is about 3.4e38.
    const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
    if (std::isinf(field.value) && *digits != 'i' && *digits != 'I') {
        field.fault = FieldFault::kOverflow;
    } else if (field.value == 0 && HasNonZeroDigit(p, end)) {
        field.fault = FieldFault::kUnderflow;
    } else if (rest != fieldEnd) {
        // One digit anywhere in the rest is enough. "1 2 3" leaves "2 3" and counts as more
        // numbers, "48000Hz" leaves "Hz" and counts as trailing text. Trailing white space alone
        // leaves nothing and is no fault.
        const bool moreDigits =
                std::any_of(rest, fieldEnd, [](char c) { return c >= '0' && c <= '9'; });
        field.fault = moreDigits ? FieldFault::kMoreNumbers : FieldFault::kTrailing;
    }
    return field;
}

// Reports what is wrong with one field. `list` tells a field of a comma-separated list from a
// text that holds a single number.
void ReportField(Lint& lint, const NumberSite& site, const char* text, const Field& field,
                 const char* fieldBegin, const char* fieldEnd, bool list) {
    // Needs a NUL-terminated text with fieldBegin and fieldEnd inside it: the empty-field cases
    // below read the byte at fieldEnd to tell a comma from the end of the text.
    const std::string written = Quote(Trim(std::string_view(fieldBegin, fieldEnd - fieldBegin)));
    const std::string value = FloatText(field.value);
    const auto at = [&](const char* p) { return SiteAt(lint, site, std::size_t(p - text)); };
    switch (field.fault) {
        case FieldFault::kNone:
            return;
        case FieldFault::kEmpty:
            // An empty single number goes under "no-number"; "empty-field" is kept for lists,
            // where a stray comma adds an entry.
            if (!list) {
                Report(lint, at(fieldBegin), Severity::kError, "no-number",
                       site.what + " is empty: it reads as 0");
            } else if (fieldBegin == text && *fieldEnd == '\0') {
                Report(lint, at(fieldBegin), Severity::kError, "empty-field",
                       site.what + " is empty: it reads as one number, 0");
            } else if (*fieldEnd == '\0') {
                // The field is not the first here, so the byte before it is the comma that opened
                // it, and that comma is what the report points at. In "1,2," the empty third field
                // begins at offset 4 and the report is placed at offset 3.
                Report(lint, at(fieldBegin - 1), Severity::kError, "empty-field",
                       site.what + " ends in a comma: the empty field behind it reads as 0");
            } else {
                Report(lint, at(fieldBegin), Severity::kError, "empty-field",
                       site.what + " has an empty field between two commas: it reads as 0");
            }
            return;
        case FieldFault::kNoNumber:
            Report(lint, at(field.number), Severity::kError, "no-number",
                   list ? written + " in " + site.what + " is no number: it reads as 0"
                        : site.what + " is " + written + ", which is no number: it reads as 0");
            return;
        case FieldFault::kMoreNumbers:
            // Points at what follows the number that was read. For "1 2 3" that is offset 2, the
            // place where a comma is likely to be wanted.
            Report(lint, at(field.rest), Severity::kError, "separator",
                   list ? written + " in " + site.what + " reads as " + value +
                                   " alone: numbers are separated by commas only"
                        : site.what + " is " + written + ": it holds one number, so it reads as " +
                                   value + " alone");
            return;
        case FieldFault::kTrailing:
            Report(lint, at(field.rest), Severity::kWarning, "trailing-text",
                   written + " in " + site.what + ": the trailing " +
                           Quote(Trim(std::string_view(field.rest, fieldEnd - field.rest))) +
                           " is ignored and it reads as " + value);
            return;
        case FieldFault::kOverflow:
            // Quotes the number alone, without the rest of the field, because the fault lies in
            // its size and not in what stands around it.
            Report(lint, at(field.number), Severity::kError, "out-of-range",
                   Quote(std::string_view(field.number, field.numberEnd - field.number)) + " in " +
                           site.what + " is beyond the float range: it reads as " + value);
            return;
        case FieldFault::kUnderflow:
            Report(lint, at(field.number), Severity::kError, "out-of-range",
                   Quote(std::string_view(field.number, field.numberEnd - field.number)) + " in " +
                           site.what + " is too small for a float: it reads as 0");
            return;
    }
}

// A text that the library reads as one number (an LRA parameter, "LENGTH"): a comma is no
// separator there but ends the number like any other byte.
void CheckSingleNumber(Lint& lint, const NumberSite& site, const char* text) {
    // With the end of the text as the field's end, a comma falls into the rest behind the number:
    // "5,6" reads as 5 and is reported as holding more than one number, and "5," as having
    // trailing text.
    const char* last = text + std::strlen(text);
    ReportField(lint, site, text, ReadField(text, last, last), text, last, false);
}

// A comma-separated number list, split where the library splits it: a text with n commas is
// n + 1 fields.
void CheckNumberList(Lint& lint, const NumberSite& site, const char* text) {
    const char* last = text + std::strlen(text);
    // The loop ends after the field that has no comma behind it, so even an empty text gives one
    // field. "1,,3" gives "1", "" and "3"; in "1,2," the last field starts at the terminator and
    // is empty.
    for (const char* field = text;;) {
        const auto* comma =
                static_cast<const char*>(std::memchr(field, ',', std::size_t(last - field)));
        const char* fieldEnd = comma != nullptr ? comma : last;
        ReportField(lint, site, text, ReadField(field, fieldEnd, last), field, fieldEnd, true);
        if (comma == nullptr) return;
        field = comma + 1;
    }
}

// hasNumber separates a written 0 from a text that reads as 0 for want of a number. A value out of
// range still counts as a number.
struct IntegerReading {
    int32_t value = 0;
    bool hasNumber = false;
};

// An integer attribute, read by atoi's rules as the library reads it. `absent` says what the
// field holds when the attribute is left out ("the default 24000").
IntegerReading CheckInteger(Lint& lint, const xmlNode* element, const xmlAttr* attribute,
                            const char* name, const char* value, const std::string& absent) {
    // One report at most comes out of a call: each fault returns before the next is looked for.
    // The reading is returned in every case, so that the caller can go on with the value the
    // library would have.
    const char* end = value;
    bool overflowed = false;
    IntegerReading reading;
    reading.value = kel::ReadInt32(value, &end, &overflowed);
    reading.hasNumber = end != value;
    const std::string subject = "attribute " + Name(name) + " of " + Name(element);
    const auto at = [&](const char* p) {
        return LocateInAttributeValue(lint.file, element, attribute, std::size_t(p - value));
    };
    const std::string number = std::to_string(reading.value);
    if (!reading.hasNumber) {
        Report(lint, at(value), Severity::kError, "no-number",
               subject + " holds no number: " + Quote(value) + " reads as 0, not " + absent);
        return reading;
    }
    // Comes before the look at the rest, so an overflowing number with a unit behind it is
    // reported for its size only.
    if (overflowed) {
        Report(lint, at(value), Severity::kError, "out-of-range",
               subject + " is " + Quote(value) + ", beyond the 32-bit range: it reads as " +
                       number);
        return reading;
    }
    // White space behind the digits is accepted without a report.
    const char* rest = end;
    while (IsCSpace(*rest)) ++rest;
    if (*rest == '\0') return reading;
    // "2.5", "1e3" or "0x10" would read as another number if integers were read as reals.
    const char* realEnd = value;
    // The same text is read a second time as a real number. "2.5" gives 2 as an integer and 2.5 as
    // a real, and "1e3" gives 1 and 1000, so both are "not-an-integer".
    const float real = kel::ReadFloat(value, value + std::strlen(value), &realEnd);
    // Both conditions are needed. "2.0" goes further as a real but has the same value, so it is
    // only trailing text. The cast rounds the integer as the real was rounded: "16777217.0" gives
    // 16777216 on both sides and does not count as a different number.
    if (realEnd > end && real != static_cast<float>(reading.value)) {
        Report(lint, at(end), Severity::kError, "not-an-integer",
               subject + " is " + Quote(value) +
                       ": integers are read as decimal digits only, so it reads as " + number);
    } else {
        Report(lint, at(end), Severity::kWarning, "trailing-text",
               subject + " is " + Quote(value) + ": the trailing " + Quote(Trim(end)) +
                       " is ignored and it reads as " + number);
    }
    return reading;
}

// Affects only the severity and wording of a report, for CheckFlag has settled the flag as false
// by then. White space and case are ignored, so " No " counts, while an empty value does not.
bool IsClearlyFalse(std::string_view value) {
    value = Trim(value);
    for (const char* word : {"false", "0", "no", "off"}) {
        // The copy into a std::string is needed because a trimmed view need not end in a NUL,
        // which EqualsIgnoringCase relies on.
        if (value.size() == std::strlen(word) &&
            EqualsIgnoringCase(std::string(value).c_str(), word)) {
            return true;
        }
    }
    return false;
}

// A flag is true exactly when its value is "true".
bool CheckFlag(Lint& lint, const xmlNode* element, const xmlAttr* attribute, const char* name,
               const char* value) {
    // No trimming and no case folding: "True" and " true" are both false. The result is returned
    // because CheckVibratorAttributes decides from it whether the attributes that depend on
    // on-haptic feedback count.
    const bool flag = std::strcmp(value, "true") == 0;
    if (flag || std::strcmp(value, "false") == 0) return flag;
    const std::string subject =
            "attribute " + Name(name) + " of " + Name(element) + " is " + Quote(value);
    const Location where = LocateInAttributeValue(lint.file, element, attribute, 0);
    if (IsClearlyFalse(value)) {
        Report(lint, where, Severity::kWarning, "flag-spelling",
               subject + ": it reads as false, but a flag is written \"true\" or \"false\"");
    } else {
        Report(lint, where, Severity::kError, "flag-read-as-false",
               subject + ": only the exact word \"true\" is true, so it reads as false");
    }
    return flag;
}

// Attributes that the library does not look up: a name known in another case is an error (the
// author meant the known one), any other name a warning when `warnUnknown`.
void CheckAttributeNames(Lint& lint, const xmlNode* element, const std::vector<const char*>& known,
                         bool warnUnknown) {
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        const char* name = AsChars(a->name);
        // The exact test has to come first, since CaseMatch accepts exact names too.
        if (IsKnown(name, known)) continue;
        const Location where = LocateAttribute(lint.file, element, a);
        // A name that is wrong only in case is reported whatever warnUnknown says; the switch
        // silences just the names that resemble no known one.
        if (const char* meant = CaseMatch(name, known)) {
            Report(lint, where, Severity::kError, "name-case",
                   "attribute " + Name(name) + " of " + Name(element) +
                           " is ignored: names are case-sensitive; did you mean " + Name(meant) +
                           "?");
        } else if (warnUnknown) {
            Report(lint, where, Severity::kWarning, "unknown-attribute",
                   "attribute " + Name(name) + " of " + Name(element) +
                           " is not read by the library");
        }
    }
}

// A child element whose name the library does not dispatch on.
void CheckUnknownChild(Lint& lint, const xmlNode* parent, const xmlNode* child,
                       const std::vector<const char*>& known) {
    // Callers come here after the exact names have failed to match, so a hit in CaseMatch means a
    // difference in case.
    const char* name = AsChars(child->name);
    if (const char* meant = CaseMatch(name, known)) {
        Report(lint, Locate(lint.file, child), Severity::kError, "name-case",
               "element " + Name(name) + " in " + Name(parent) +
                       " is ignored: names are case-sensitive; did you mean " + Name(meant) + "?");
    } else {
        Report(lint, Locate(lint.file, child), Severity::kWarning, "unknown-element",
               "element " + Name(name) + " in " + Name(parent) + " is not read by the library");
    }
}

// Where a node stands; for a text, its first byte that is not white space.
Location LocateText(const Lint& lint, const xmlNode* node) {
    // Other kinds of node, CDATA sections among them, are placed by the node itself and not by
    // their content.
    if (node->type != XML_TEXT_NODE) return Locate(lint.file, node);
    const char* text = node->content != nullptr ? AsChars(node->content) : "";
    const std::string_view trimmed = Trim(text);
    // Trim's view points into the same buffer, so the difference is the count of skipped bytes: 3
    // for a newline, two spaces and then "abc". A blank text is placed at its start.
    return LocateInText(lint.file, node, trimmed.empty() ? 0 : std::size_t(trimmed.data() - text));
}

// Comments and processing instructions pass without a report here, unlike inside LRA, BOUNDARY and
// strength elements, where they become entries.
void CheckIgnoredText(Lint& lint, const xmlNode* parent, const xmlNode* child) {
    if (!IsTextLike(child) || IsBlank(child)) return;
    Report(lint, LocateText(lint, child), Severity::kWarning, "ignored-text",
           NodeKind(child) + " in " + Name(parent) + " is not read by the library");
}

// Nested elements make a number text of all the text inside them, joined.
bool CheckNested(Lint& lint, const xmlNode* element, const std::string& what, const char* text) {
    // A true result tells the caller to leave out the number checks. Their offsets would count
    // through text joined from several nodes and could not be placed in a single one.
    // <a>1</a><b>2</b> inside a number element is read as "12".
    if (!HasElementChild(element)) return false;
    Report(lint, Locate(lint.file, element), Severity::kError, "nested-element",
           what + " holds elements: it is read from all the text inside it, joined: " +
                   Quote(Trim(text)));
    return true;
}

// ---- Sections ----

void CheckLra(Lint& lint, const xmlNode* section) {
    // The latest element seen under each name, for finding repeated parameters. Stray nodes are
    // not entered.
    std::map<std::string, const xmlNode*> seen;
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->name == nullptr) continue;  // skipped by the library
        const kel::NodeText text(child);
        if (!text) continue;
        const std::string name = AsChars(child->name);
        // libxml2 names its non-element nodes too, "text" or "comment" for instance, so a comment
        // becomes a parameter called 'comment'. Blank text is not filtered out as it is in
        // CheckIgnoredText: a text node that the parser kept is reported.
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), Severity::kError, "section-stray-node",
                   NodeKind(child) + " inside " + Name(section) + " becomes a parameter named " +
                           Name(name.c_str()) + " = " + FloatText(kel::ReadFloat(text.get())));
            continue;
        }
        const std::string what = "LRA parameter " + Name(name.c_str());
        const auto earlier = seen.find(name);
        // Each repetition is reported against the one just before it: of three F0 elements, the
        // second names the first's line and the third names the second's.
        if (earlier != seen.end()) {
            Report(lint, Locate(lint.file, child), Severity::kError, "repeated-parameter",
                   what + " is repeated (the previous one is at line " +
                           std::to_string(Locate(lint.file, earlier->second).line) +
                           "): the last value, " + FloatText(kel::ReadFloat(text.get())) +
                           ", wins");
        }
        // Recorded before the nested-element check can skip the rest, so that an element with
        // nested elements still counts as an earlier occurrence.
        seen[name] = child;
        if (CheckNested(lint, child, what, text.get())) continue;
        CheckSingleNumber(lint, NumberSite{child, nullptr, what}, text.get());
    }
}

// Skips the same nodes as CheckLra, but reads each element as a comma-separated list. Two lists
// with the same name are not reported.
void CheckBoundary(Lint& lint, const xmlNode* section) {
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->name == nullptr) continue;
        const kel::NodeText text(child);
        if (!text) continue;
        // A stray node is reported once, as an entry of its own; its text is not checked for
        // number faults on top of that.
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), Severity::kError, "section-stray-node",
                   NodeKind(child) + " inside " + Name(section) +
                           " becomes a boundary list named " + Name(child));
            continue;
        }
        const std::string what = "boundary list " + Name(child);
        if (CheckNested(lint, child, what, text.get())) continue;
        CheckNumberList(lint, NumberSite{child, nullptr, what}, text.get());
    }
}

// What the AWAVE sections of one vibrator element add up to: they accumulate, and the last one
// sets the wave count.
struct AWaveTally {
    // One counter per strength slot, all starting at 0. The number of slots is taken from the
    // library's own record, so the two cannot drift apart.
    std::vector<std::size_t> waves =
            std::vector<std::size_t>(KelVibratorAWaveDesc().mWaveLengths.size());
    std::size_t sections = 0;
    const xmlNode* lastSection = nullptr;
    const xmlAttr* waveNumAttribute = nullptr;  // of the last section
    // Not cleared when a later section has no WAVE_NUM, so it has a meaning only while
    // waveNumAttribute is not null.
    IntegerReading waveNum;
};

// Two counts run here: index numbers the waves inside this element for the messages, from 1, while
// the tally adds up the waves of the slot over all elements and sections of the vibrator.
void CheckStrength(Lint& lint, const xmlNode* strength, std::size_t slot, AWaveTally& tally) {
    const std::string slotName = "slot " + std::to_string(slot);
    // True only for an element with nothing at all in it. One that holds just a comment has a
    // child and goes on to the loop.
    if (strength->children == nullptr) {
        Report(lint, Locate(lint.file, strength), Severity::kWarning, "empty-strength",
               Name(strength) + " holds no wave: the library logs an error and adds no wave to " +
                       slotName);
        return;
    }
    std::size_t index = 0;
    for (const xmlNode* child = strength->children; child != nullptr; child = child->next) {
        const kel::NodeText text(child);
        if (!text) continue;  // the library logs it and skips it
        // Counted before the kind of node is looked at, because comments and text become waves as
        // well. Counting elements alone would shift the wave numbers in messages and spoil the
        // comparison with WAVE_NUM.
        ++index;
        // A slot beyond the record's range is left uncounted instead of writing past the vector;
        // its waves are still checked.
        if (slot < tally.waves.size()) ++tally.waves[slot];
        const std::string what = "wave " + std::to_string(index) + " of " + Name(strength);
        // Comments and processing instructions are reported as a whole: their text is prose as a
        // rule, and checking it as a number list would add a report for each piece of it.
        if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
            Report(lint, Locate(lint.file, child), Severity::kError, "wave-from-comment",
                   NodeKind(child) + " inside " + Name(strength) + " becomes " + what + " (" +
                           slotName + "), its text read as numbers");
            continue;
        }
        if (child->type != XML_ELEMENT_NODE) {
            Report(lint, LocateText(lint, child), Severity::kWarning, "wave-from-text",
                   NodeKind(child) + " directly inside " + Name(strength) + " becomes " + what +
                           " (" + slotName + "): write each wave as an element of its own");
            // Text can be a real list that merely lacks its own element, so its numbers are
            // checked as well.
            CheckNumberList(lint, NumberSite{child, nullptr, what}, text.get());
            continue;
        }
        // With false, attributes of other names on a wave element give no report; only a
        // miswritten case of the length attribute does.
        CheckAttributeNames(lint, child, {kel::kLengthAttribute}, false);
        if (const kel::AttributeText length(child, kel::kLengthAttribute); length) {
            // The AttributeText above supplies the value, and this lookup supplies the attribute
            // node needed to place a report inside that value.
            const xmlAttr* attribute = xmlHasProp(child, AsXml(kel::kLengthAttribute));
            CheckSingleNumber(
                    lint,
                    NumberSite{child, attribute,
                               "attribute " + Name(kel::kLengthAttribute) + " of " + what},
                    length.get());
        }
        // Comes after the length attribute, which is therefore checked even when the wave itself
        // holds elements.
        if (CheckNested(lint, child, what, text.get())) continue;
        CheckNumberList(lint, NumberSite{child, nullptr, what}, text.get());
    }
}

// Built from the library's tables, so a slot name added there is also offered as a correction for
// a name in the wrong case.
std::vector<const char*> AWaveChildNames() {
    std::vector<const char*> names = {kel::kAWaveFreqElement};
    for (const kel::StrengthSlotName& entry : kel::kStrengthSlots) names.push_back(entry.name);
    return names;
}

// Called once for each AWAVE section of a vibrator with the same tally, in document order;
// CheckWaveNum judges the sum afterwards.
void CheckAWave(Lint& lint, const xmlNode* section, AWaveTally& tally) {
    ++tally.sections;
    tally.lastSection = section;
    // Cleared for each section because the last one decides. If it has no WAVE_NUM, no count is
    // compared, even when an earlier section had one.
    tally.waveNumAttribute = nullptr;
    if (const kel::AttributeText waveNum(section, kel::kWaveNumAttribute); waveNum) {
        tally.waveNumAttribute = xmlHasProp(section, AsXml(kel::kWaveNumAttribute));
        tally.waveNum = CheckInteger(lint, section, tally.waveNumAttribute, kel::kWaveNumAttribute,
                                     waveNum.get(), "the wave count of the fullest slot");
    }
    CheckAttributeNames(lint, section, {kel::kWaveNumAttribute}, true);
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            CheckIgnoredText(lint, section, child);
            continue;
        }
        if (kel::NameIs(child, kel::kAWaveFreqElement)) {
            const kel::NodeText text(child);
            const std::string what = Name(child);
            // Without text there is nothing to check, and with nested elements the report from
            // CheckNested is the only one.
            if (!text || CheckNested(lint, child, what, text.get())) continue;
            CheckNumberList(lint, NumberSite{child, nullptr, what}, text.get());
            continue;
        }
        // The table turns the element's name into a slot index; names that are not in it go to
        // CheckUnknownChild.
        const auto slot =
                std::find_if(std::begin(kel::kStrengthSlots), std::end(kel::kStrengthSlots),
                             [child](const kel::StrengthSlotName& entry) {
                                 return kel::NameIs(child, entry.name);
                             });
        if (slot != std::end(kel::kStrengthSlots)) {
            CheckStrength(lint, child, slot->slot, tally);
        } else {
            CheckUnknownChild(lint, section, child, AWaveChildNames());
        }
    }
}

// Has to run after all children of the vibrator, because a later AWAVE section can still add waves
// or replace the count.
void CheckWaveNum(Lint& lint, const AWaveTally& tally) {
    // An attribute that is set also means that lastSection is set and that waveNum belongs to that
    // section. A text without a number has been reported as such and is not compared.
    if (tally.waveNumAttribute == nullptr || !tally.waveNum.hasNumber) return;
    std::size_t fullest = 0;
    for (std::size_t slot = 1; slot < tally.waves.size(); ++slot) {
        // Strictly greater, so the lowest slot wins a tie: with counts 0, 3, 3 the message names
        // slot 1.
        if (tally.waves[slot] > tally.waves[fullest]) fullest = slot;
    }
    const std::size_t count = tally.waves.empty() ? 0 : tally.waves[fullest];
    // Compared as signed 64-bit values. Between int32_t and size_t a negative WAVE_NUM would be
    // converted to a large unsigned number.
    if (static_cast<int64_t>(tally.waveNum.value) == static_cast<int64_t>(count)) return;
    std::string message = "attribute " + Name(kel::kWaveNumAttribute) + " of " +
                          Name(tally.lastSection) + " is " + std::to_string(tally.waveNum.value);
    message += count == 0 ? ", but no strength slot holds a wave"
                          : ", but the fullest strength slot, slot " + std::to_string(fullest) +
                                    ", holds " + std::to_string(count) +
                                    (count == 1 ? " wave" : " waves");
    // Explains a count that is higher than what the reported section shows by itself.
    if (tally.sections > 1) message += " (the AWAVE sections of this vibrator add up)";
    Report(lint, LocateInAttributeValue(lint.file, tally.lastSection, tally.waveNumAttribute, 0),
           Severity::kWarning, "wave-num-mismatch", message);
}

// ---- The vibrator element ----

template <typename Field>
const kel::AttributeRow* RowOf(Field KelVibratorDesc::*field) {
    // Finds the table row that fills a given field of the record. Pointers to members of different
    // types cannot be compared, so if constexpr compiles only the branch that fits the field's
    // type. The result points into the table, which lets callers derive an index from it.
    for (const kel::AttributeRow& row : kel::kAttributes) {
        if constexpr (std::is_same_v<Field, int32_t>) {
            if (row.integerField == field) return &row;
        } else if constexpr (std::is_same_v<Field, bool>) {
            if (row.flagField == field) return &row;
        } else {
            if (row.stringField == field) return &row;
        }
    }
    // The field is filled by no row; both callers test for this.
    return nullptr;
}

// What each attribute row gave, for the checks that compare values.
struct AttributeReading {
    const xmlAttr* attribute = nullptr;  // null: absent, or not looked up
    bool comparable = true;              // false when the value holds no number
};

// "48000" or "48000 (the default)".
std::string RateText(const AttributeReading& reading, int32_t value) {
    // A null attribute means that the value came from the table's default, so the message does not
    // suggest that it was written in the file.
    return std::to_string(value) + (reading.attribute == nullptr ? " (the default)" : "");
}

// Expects the values as read, defaults included, and readings with one entry per row of
// kAttributes in the same order. Makes one report at most.
void CheckSampleRates(Lint& lint, const xmlNode* vibrator, const KelVibratorDesc& read,
                      const std::vector<AttributeReading>& readings) {
    const kel::AttributeRow* rows[] = {RowOf(&KelVibratorDesc::mSampleRate),
                                       RowOf(&KelVibratorDesc::mSampleRateMin),
                                       RowOf(&KelVibratorDesc::mSampleRateMax)};
    // Without all three rows there is no range to compare, and the index computed below would
    // start from a null pointer.
    if (std::find(std::begin(rows), std::end(rows), nullptr) != std::end(rows)) return;
    const AttributeReading* r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = &readings[std::size_t(rows[i] - std::begin(kel::kAttributes))];
        // A value without a number reads as 0 and has been reported already; comparing that 0
        // would add a second, misleading report. An absent attribute stays comparable through its
        // default.
        if (!r[i]->comparable) return;
    }
    const auto& [rate, min, max] = r;
    // Places the report at the first attribute in the given order that is written in the file, or
    // at the element when all the values are defaults.
    const auto at = [&](std::initializer_list<const AttributeReading*> order) {
        for (const AttributeReading* reading : order) {
            if (reading->attribute != nullptr) {
                return LocateAttribute(lint.file, vibrator, reading->attribute);
            }
        }
        return Locate(lint.file, vibrator);
    };
    // Tested first because with the minimum above the maximum each rate lies outside, and a report
    // about the rate would hide the cause. Both limits belong to the range, so a rate equal to
    // either passes.
    if (read.mSampleRateMin > read.mSampleRateMax) {
        Report(lint, at({min, max}), Severity::kWarning, "sample-rate-range",
               Name(rows[1]->name) + " " + RateText(*min, read.mSampleRateMin) + " of " +
                       Name(vibrator) + " is above " + Name(rows[2]->name) + " " +
                       RateText(*max, read.mSampleRateMax));
    } else if (read.mSampleRate < read.mSampleRateMin || read.mSampleRate > read.mSampleRateMax) {
        Report(lint, at({rate, min, max}), Severity::kWarning, "sample-rate-range",
               Name(rows[0]->name) + " " + RateText(*rate, read.mSampleRate) + " of " +
                       Name(vibrator) + " is outside " + Name(rows[1]->name) + " " +
                       RateText(*min, read.mSampleRateMin) + " to " + Name(rows[2]->name) + " " +
                       RateText(*max, read.mSampleRateMax));
    }
}

std::string DefaultText(const kel::AttributeRow& row) {
    return "the default " + std::to_string(row.defaultInteger);
}

// The attributes, looked up in the library's order with the library's defaults, so that a value
// that depends on another (GG_ON_HAPTIC_MS) is judged as the library judges it.
void CheckVibratorAttributes(Lint& lint, const xmlNode* vibrator, std::size_t laterVibrators) {
    // Filled in step with the loop as the library fills its own record, so that later rows and
    // CheckSampleRates see the values that would be in force.
    KelVibratorDesc read;
    // Runs parallel to kAttributes: entry i belongs to row i, which CheckSampleRates relies on.
    // Rows that are absent or skipped keep a null attribute.
    std::vector<AttributeReading> readings(std::size(kel::kAttributes));
    const kel::AttributeRow* enable = RowOf(&KelVibratorDesc::mGoogleOnHapticEnable);
    // The table's order matters: the row for on-haptic enabling must come before the rows that
    // depend on it, since the test below uses the flag as read so far.
    for (std::size_t i = 0; i < std::size(kel::kAttributes); ++i) {
        const kel::AttributeRow& row = kel::kAttributes[i];
        const xmlAttr* attribute = xmlHasProp(vibrator, AsXml(row.name));
        if (row.onlyWhenOnHapticEnabled && !read.mGoogleOnHapticEnable) {
            // Leaving out an attribute that would not be looked up is no fault.
            if (attribute == nullptr) continue;
            std::string why = " is ignored because ";
            if (enable == nullptr) {
                why += "on-haptic feedback is off";
            } else if (const kel::AttributeText enabled(vibrator, enable->name); !enabled) {
                why += Name(enable->name) + " is absent";
            } else {
                why += Name(enable->name) + " is " + Quote(enabled.get()) + ", not \"true\"";
            }
            Report(lint, LocateAttribute(lint.file, vibrator, attribute), Severity::kWarning,
                   "on-haptic-ms-ignored",
                   "attribute " + Name(row.name) + " of " + Name(vibrator) + why);
            continue;
        }
        // The default goes in first, so a missing attribute needs no further step and a present
        // one overwrites it below.
        switch (row.kind) {
            case kel::AttributeKind::kString:
                if (row.defaultString != nullptr) read.*row.stringField = row.defaultString;
                break;
            case kel::AttributeKind::kInteger:
                read.*row.integerField = row.defaultInteger;
                break;
            case kel::AttributeKind::kFlag:
                read.*row.flagField = row.defaultFlag;
                break;
        }
        const kel::AttributeText value(vibrator, row.name);
        if (!value) {
            // The checks go on after this report, over the other attributes as well as the
            // sections, so that one run shows the rest of the element's faults too.
            if (row.required) {
                std::string message = Name(vibrator) + " has no attribute " + Name(row.name) +
                                      ": the library refuses it and stops reading the file here";
                if (laterVibrators == 1) {
                    message += ", so the vibrator element after it is not read either";
                } else if (laterVibrators > 1) {
                    message += ", so the " + std::to_string(laterVibrators) +
                               " vibrator elements after it are not read either";
                }
                Report(lint, Locate(lint.file, vibrator), Severity::kError, "missing-type",
                       message);
            } else if (row.absentFormat != nullptr) {
                // Only rows with an absentFormat get this warning; the other optional attributes
                // fall back to their default without a report.
                Report(lint, Locate(lint.file, vibrator), Severity::kWarning, "missing-platform",
                       Name(vibrator) + " has no attribute " + Name(row.name) + ": it reads as " +
                               Quote(row.defaultString != nullptr ? row.defaultString : ""));
            }
            continue;
        }
        // Set only once a value was obtained, so null stands for "the default is in force" in
        // RateText and in the placing of sample-rate reports.
        readings[i].attribute = attribute;
        const char* text = value.get();
        switch (row.kind) {
            case kel::AttributeKind::kString:
                read.*row.stringField = text;
                break;
            case kel::AttributeKind::kInteger: {
                const IntegerReading reading =
                        CheckInteger(lint, vibrator, attribute, row.name, text, DefaultText(row));
                // Stored even when there was no number, as the 0 that the library would read; the
                // comparable flag keeps that 0 out of the sample-rate check.
                read.*row.integerField = reading.value;
                readings[i].comparable = reading.hasNumber;
                break;
            }
            case kel::AttributeKind::kFlag:
                read.*row.flagField = CheckFlag(lint, vibrator, attribute, row.name, text);
                break;
        }
    }
    std::vector<const char*> names;
    // Takes in the rows that were skipped above, so an ignored GG_ON_HAPTIC_MS is not reported a
    // second time as an unknown attribute.
    for (const kel::AttributeRow& row : kel::kAttributes) names.push_back(row.name);
    CheckAttributeNames(lint, vibrator, names, true);
    CheckSampleRates(lint, vibrator, read, readings);
}

// laterVibrators is the number of vibrator elements behind this one; it serves only the message
// for a missing TYPE.
void CheckVibrator(Lint& lint, const xmlNode* vibrator, std::size_t laterVibrators) {
    CheckVibratorAttributes(lint, vibrator, laterVibrators);
    const std::vector<const char*> sections = {kel::kLraSection, kel::kBoundarySection,
                                               kel::kAWaveSection};
    const xmlNode* lastLra = nullptr;
    const xmlNode* lastBoundary = nullptr;
    // One tally per vibrator element: waves add up over its own AWAVE sections and not across
    // vibrators.
    AWaveTally tally;
    for (const xmlNode* child = vibrator->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            CheckIgnoredText(lint, vibrator, child);
            continue;
        }
        const bool lra = kel::NameIs(child, kel::kLraSection);
        if (lra || kel::NameIs(child, kel::kBoundarySection)) {
            // A reference to one of the two pointers, so the assignment below records the section
            // under its own kind. An LRA followed by a BOUNDARY is no repetition.
            const xmlNode*& last = lra ? lastLra : lastBoundary;
            if (last != nullptr) {
                // A replaced section is still checked in full, since its faults remain in the
                // file. AWAVE sections are left out of this test because they accumulate.
                Report(lint, Locate(lint.file, child), Severity::kError, "repeated-section",
                       Name(child) + " section repeated in " + Name(vibrator) +
                               " (the previous one is at line " +
                               std::to_string(Locate(lint.file, last).line) +
                               "): each replaces the one before, so only the last is read");
            }
            last = child;
            if (lra) {
                CheckLra(lint, child);
            } else {
                CheckBoundary(lint, child);
            }
        } else if (kel::NameIs(child, kel::kAWaveSection)) {
            CheckAWave(lint, child, tally);
        } else {
            CheckUnknownChild(lint, vibrator, child, sections);
        }
    }
    CheckWaveNum(lint, tally);
}

// Orders by place alone. Findings at the same place compare as equal, and the stable sort then
// keeps them in the order in which they were reported.
bool EarlierPlace(const Diagnostic& a, const Diagnostic& b) {
    if (a.where.line != b.where.line) return a.where.line < b.where.line;
    return a.where.column < b.where.column;
}

}  // namespace

std::vector<Diagnostic> LintParsedFile(const ParsedFile& file) {
    std::vector<Diagnostic> diagnostics;
    Lint lint{file, diagnostics};
    if (!file.doc) {
        // libxml2 refuses the whole file, and the library reads nothing from it.
        for (const XmlMessage& message : file.messages) {
            // The note about the library is added to the first message only. The vector is still
            // empty while the arguments for that message are worked out, and no longer so for the
            // next.
            Report(lint, message.where, Severity::kError, "xml-syntax",
                   diagnostics.empty()
                           ? message.text + " (the library reads nothing from this file)"
                           : message.text);
        }
        // Makes sure that a refused file yields at least one error even when the parser left no
        // message.
        if (diagnostics.empty()) {
            Report(lint, Location(), Severity::kError, "xml-syntax",
                   "libxml2 refuses the file without saying why");
        }
        // Returned without sorting, in the order of the parser's messages.
        return diagnostics;
    }
    for (const XmlMessage& message : file.messages) {
        Report(lint, message.where, Severity::kWarning, "xml-warning", message.text);
    }
    const xmlNode* root = xmlDocGetRootElement(file.doc.get());
    // A document without a root element gives nothing to walk, so only the parser's warnings come
    // back.
    if (root == nullptr) return diagnostics;
    // The library reads the root's element children as vibrators and passes over the rest.
    std::vector<const xmlNode*> vibrators;
    // Collected before any is checked, because the report for a missing TYPE states how many
    // vibrator elements follow.
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) vibrators.push_back(child);
    }
    if (vibrators.empty()) {
        Report(lint, Locate(file, root), Severity::kWarning, "no-vibrators",
               "root element " + Name(root) + " holds no vibrator element: no record is read");
    }
    for (std::size_t i = 0; i < vibrators.size(); ++i) {
        // With three vibrators the calls get 2, 1 and 0.
        CheckVibrator(lint, vibrators[i], vibrators.size() - i - 1);
    }
    // Needed because checks report out of place order: CheckWaveNum, for one, points back at a
    // section's attribute after all of that section's children have been reported.
    std::stable_sort(diagnostics.begin(), diagnostics.end(), EarlierPlace);
    return diagnostics;
}

// The result tells whether ParseDescriptionFile succeeded, not whether the description has faults;
// those are in diagnostics. On false, diagnostics keeps its former content. On true it is
// replaced, not appended to.
bool LintFile(const std::string& path, std::vector<Diagnostic>& diagnostics, std::string& ioError) {
    ParsedFile file;
    if (!ParseDescriptionFile(path, file, ioError)) return false;
    diagnostics = LintParsedFile(file);
    return true;
}

}  // namespace vibdesc
