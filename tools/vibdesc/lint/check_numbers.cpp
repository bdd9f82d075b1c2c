// Lint's checks of number and flag texts, read exactly as the library reads them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/number_text.h"
#include "lint/rules.h"
#include "reader/number_text.h"
#include "reader/xml.h"

namespace vibdesc {
namespace {

// Where the bytes of a site's text stand, found once for all the fields that are reported.
class SitePlaces {
  public:
    SitePlaces(const Lint& lint, const NumberSite& site)
        : lint_(lint), site_(site), text_(lint.file, site.node) {}
    Location At(std::size_t offset) {
        return site_.attribute != nullptr
                       ? LocateInAttributeValue(lint_.file, site_.node, site_.attribute, offset)
                       : text_.At(offset);
    }

  private:
    const Lint& lint_;
    const NumberSite& site_;
    TextPlaces text_;
};

enum class FieldFault {
    kNone,
    kEmpty,        // nothing but white space: reads as 0
    kNoNumber,     // reads as 0
    kMoreNumbers,  // another number behind the first, which alone is read
    kTrailing,     // other text behind the number, ignored
    kOverflow,     // beyond the float range: an infinity
    kUnderflow,    // too small for a float: 0
};

struct Field {
    FieldFault fault = FieldFault::kNone;
    float value = 0;
    const char* number = nullptr;  // the number's first byte (behind leading white space)
    const char* numberEnd = nullptr;
    const char* rest = nullptr;  // the first byte of what follows the number, spaces skipped
};

// Whether the text behind a number, [rest, end), would have made it another order of magnitude:
// a group of three digits behind a thousands separator ("48,000", "48 000", "48'000") or a
// metric prefix on its own or before a unit ("48k", "1.2 MHz"). The library reads 48 either way.
bool ChangesMagnitude(const char* rest, const char* end) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (rest != end && (*rest == ',' || *rest == ' ' || *rest == '\'' || *rest == '_') &&
        end - rest >= 4 && digit(rest[1]) && digit(rest[2]) && digit(rest[3]) &&
        (end - rest == 4 || !digit(rest[4]))) {
        return true;
    }
    while (rest != end && *rest == ' ') ++rest;
    if (rest == end || std::strchr("kKMG", *rest) == nullptr) return false;
    const std::string_view unit = Trim(std::string_view(rest + 1, std::size_t(end - rest - 1)));
    for (const char* known : {"", "Hz", "hz", "HZ", "s", "ohm", "Ohm", "\xCE\xA9"}) {
        if (unit == known) return true;
    }
    return false;
}

bool HasNonZeroDigit(const char* first, const char* last) {
    if (first != last && (*first == '+' || *first == '-')) ++first;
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
    Field field;
    const char* p = first;
    while (p != fieldEnd && IsCSpace(*p)) ++p;
    field.number = p;
    field.numberEnd = p;
    field.rest = p;
    if (p == fieldEnd) {
        field.fault = FieldFault::kEmpty;
        return field;
    }
    const char* end = first;
    field.value = kel::ReadFloat(first, textEnd, &end);
    if (end == first) {
        field.fault = FieldFault::kNoNumber;
        return field;
    }
    field.numberEnd = end;
    const char* rest = end;
    while (rest != fieldEnd && IsCSpace(*rest)) ++rest;
    field.rest = rest;
    const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
    if (std::isinf(field.value) && *digits != 'i' && *digits != 'I') {
        field.fault = FieldFault::kOverflow;
    } else if (field.value == 0 && HasNonZeroDigit(p, end)) {
        field.fault = FieldFault::kUnderflow;
    } else if (rest != fieldEnd) {
        const bool moreDigits =
                std::any_of(rest, fieldEnd, [](char c) { return c >= '0' && c <= '9'; });
        field.fault = moreDigits ? FieldFault::kMoreNumbers : FieldFault::kTrailing;
    }
    return field;
}

// Reports what is wrong with one field's text. `list` tells a field of a comma-separated list
// from a text that holds a single number.
void ReportFieldText(Lint& lint, const NumberSite& site, SitePlaces& places, const char* text,
                     const Field& field, const char* fieldBegin, const char* fieldEnd, bool list) {
    if (field.fault == FieldFault::kNone) return;
    const std::string written = Quote(Trim(std::string_view(fieldBegin, fieldEnd - fieldBegin)));
    const std::string value = FloatText(field.value);
    const auto at = [&](const char* p) { return places.At(std::size_t(p - text)); };
    switch (field.fault) {
        case FieldFault::kNone:
            return;
        case FieldFault::kEmpty:
            if (!list) {
                Report(lint, at(fieldBegin), "no-number", site.what + " is empty: it reads as 0");
            } else if (fieldBegin == text && *fieldEnd == '\0') {
                Report(lint, at(fieldBegin), "empty-field",
                       site.what + " is empty: it reads as one number, 0");
            } else if (*fieldEnd == '\0') {
                Report(lint, at(fieldBegin - 1), "empty-field",
                       site.what + " ends in a comma: the empty field behind it reads as 0");
            } else {
                Report(lint, at(fieldBegin), "empty-field",
                       site.what + " has an empty field between two commas: it reads as 0");
            }
            return;
        case FieldFault::kNoNumber:
            Report(lint, at(field.number), "no-number",
                   list ? written + " in " + site.what + " is no number: it reads as 0"
                        : site.what + " is " + written + ", which is no number: it reads as 0");
            return;
        case FieldFault::kMoreNumbers:
            Report(lint, at(field.rest), "separator",
                   list ? written + " in " + site.what + " reads as " + value +
                                   " alone: numbers are separated by commas only"
                        : site.what + " is " + written + ": it holds one number, so it reads as " +
                                   value + " alone");
            return;
        case FieldFault::kTrailing:
            if (ChangesMagnitude(field.numberEnd, fieldEnd)) {
                Report(lint, at(field.numberEnd), "magnitude-lost",
                       written + " in " + site.what + " reads as " + value + ": the trailing " +
                               Quote(Trim(std::string_view(field.numberEnd,
                                                           fieldEnd - field.numberEnd))) +
                               " is ignored, which changes it by orders of magnitude");
                return;
            }
            Report(lint, at(field.rest), "trailing-text",
                   written + " in " + site.what + ": the trailing " +
                           Quote(Trim(std::string_view(field.rest, fieldEnd - field.rest))) +
                           " is ignored and it reads as " + value);
            return;
        case FieldFault::kOverflow:
            Report(lint, at(field.number), "out-of-range",
                   Quote(std::string_view(field.number, field.numberEnd - field.number)) + " in " +
                           site.what + " is beyond the float range: it reads as " + value);
            return;
        case FieldFault::kUnderflow:
            Report(lint, at(field.number), "out-of-range",
                   Quote(std::string_view(field.number, field.numberEnd - field.number)) + " in " +
                           site.what + " is too small for a float: it reads as 0");
            return;
    }
}

// Reports a value that no device can use, whatever else is wrong with the text it is read from
// ("nan Hz" is nan all the same): an infinity or a NaN, or a value below zero where the site
// takes none. A text beyond the float range has been reported as reading as infinity already.
void ReportUnusableValue(Lint& lint, const NumberSite& site, SitePlaces& places, const char* text,
                         const Field& field, const char* fieldBegin, const char* fieldEnd,
                         bool list) {
    if (field.fault == FieldFault::kOverflow || field.number == field.numberEnd) return;
    const char* check = nullptr;
    if (!std::isfinite(field.value)) {
        check = site.samples ? "non-finite-sample" : "non-finite-value";
    } else if (!site.samples && site.notNegative && field.value < 0) {
        check = "negative-value";
    }
    if (check == nullptr) return;  // the common case, which costs no text
    const std::string written = Quote(Trim(std::string_view(fieldBegin, fieldEnd - fieldBegin)));
    const std::string value = FloatText(field.value);
    const Location where = places.At(std::size_t(field.number - text));
    const std::string subject = list ? written + " in " + site.what + " reads as " + value
                                     : site.what + " is " + written + ": it reads as " + value;
    if (site.samples) {
        Report(lint, where, check,
               written + " in " + site.what + " reads as " + value +
                       ", which no actuator can play");
    } else if (!std::isfinite(field.value)) {
        Report(lint, where, check, subject + ", which no device can use");
    } else {
        Report(lint, where, check, subject + ", below zero, where it means nothing");
    }
}

void ReportField(Lint& lint, const NumberSite& site, SitePlaces& places, const char* text,
                 const Field& field, const char* fieldBegin, const char* fieldEnd, bool list) {
    ReportFieldText(lint, site, places, text, field, fieldBegin, fieldEnd, list);
    ReportUnusableValue(lint, site, places, text, field, fieldBegin, fieldEnd, list);
}

}  // namespace

// A text that the library reads as one number (an LRA parameter, "LENGTH"): a comma is no
// separator there but ends the number like any other byte.
float CheckSingleNumber(Lint& lint, const NumberSite& site, const char* text) {
    const char* last = text + std::strlen(text);
    const Field field = ReadField(text, last, last);
    SitePlaces places(lint, site);
    ReportField(lint, site, places, text, field, text, last, false);
    return field.value;
}

namespace {

// The end (its comma or the text's NUL) of a field that is a plain decimal number of at most 19
// digits, blanks around it: what nearly every field is. The library reads such a field to its
// last digit, as a finite value that is zero only where every digit is, and below zero where it
// is also written with a minus; there is nothing to report unless it is below zero. Null for any
// other field.
const char* PlainField(const char* p, bool& belowZero) {
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    while (IsCSpace(*p)) ++p;
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const char* const first = p;
    unsigned nonZero = 0;  // without a branch: a field's digits are as often 0 as not
    for (; digit(*p); ++p) nonZero |= static_cast<unsigned char>(*p - '0');
    std::ptrdiff_t digits = p - first;
    if (*p == '.') {
        const char* const fraction = ++p;
        for (; digit(*p); ++p) nonZero |= static_cast<unsigned char>(*p - '0');
        digits += p - fraction;
    }
    if (digits == 0 || digits > 19) return nullptr;
    while (IsCSpace(*p)) ++p;
    belowZero = minus && nonZero != 0;
    return *p == ',' || *p == '\0' ? p : nullptr;
}

}  // namespace

// A comma-separated number list, split where the library splits it: a text with n commas is
// n + 1 fields. A plain field is only read when it is reported: a list of a wave's samples holds
// millions.
void CheckNumberList(Lint& lint, const NumberSite& site, const char* text) {
    const char* last = nullptr;  // the text's NUL, found once a field is read
    SitePlaces places(lint, site);
    const bool belowZeroMatters = !site.samples && site.notNegative;
    for (const char* field = text;;) {
        bool belowZero = false;
        const char* fieldEnd = PlainField(field, belowZero);
        if (fieldEnd == nullptr || (belowZero && belowZeroMatters)) {
            if (last == nullptr) last = field + std::strlen(field);
            const auto* comma =
                    static_cast<const char*>(std::memchr(field, ',', std::size_t(last - field)));
            fieldEnd = comma != nullptr ? comma : last;
            ReportField(lint, site, places, text, ReadField(field, fieldEnd, last), field, fieldEnd,
                        true);
        }
        if (*fieldEnd == '\0') return;
        field = fieldEnd + 1;
    }
}

// An integer attribute, read by atoi's rules as the library reads it. `absent` says what the
// field holds when the attribute is left out ("the default 24000").
IntegerReading CheckInteger(Lint& lint, const xmlNode* element, const xmlAttr* attribute,
                            const char* name, const char* value, const std::string& absent) {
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
        Report(lint, at(value), "no-number",
               subject + " holds no number: " + Quote(value) + " reads as 0, not " + absent);
        return reading;
    }
    if (overflowed) {
        Report(lint, at(value), "out-of-range",
               subject + " is " + Quote(value) + ", beyond the 32-bit range: it reads as " +
                       number);
        return reading;
    }
    const char* rest = end;
    while (IsCSpace(*rest)) ++rest;
    if (*rest == '\0') return reading;
    if (ChangesMagnitude(end, end + std::strlen(end))) {
        Report(lint, at(end), "magnitude-lost",
               subject + " is " + Quote(value) + ": it reads as " + number + ", as the trailing " +
                       Quote(Trim(end)) + " is ignored, which changes it by orders of magnitude");
        return reading;
    }
    // "2.5", "1e3" or "0x10" would read as another number if integers were read as reals.
    const char* realEnd = value;
    const float real = kel::ReadFloat(value, value + std::strlen(value), &realEnd);
    if (realEnd > end && real != static_cast<float>(reading.value)) {
        Report(lint, at(end), "not-an-integer",
               subject + " is " + Quote(value) +
                       ": integers are read as decimal digits only, so it reads as " + number);
    } else {
        Report(lint, at(end), "trailing-text",
               subject + " is " + Quote(value) + ": the trailing " + Quote(Trim(end)) +
                       " is ignored and it reads as " + number);
    }
    return reading;
}

namespace {

bool IsClearlyFalse(std::string_view value) {
    value = Trim(value);
    for (const char* word : {"false", "0", "no", "off"}) {
        if (EqualsIgnoringCase(value, word)) return true;
    }
    return false;
}

}  // namespace

// A flag is true exactly when its value is "true".
bool CheckFlag(Lint& lint, const xmlNode* element, const xmlAttr* attribute, const char* name,
               const char* value) {
    const bool flag = std::strcmp(value, "true") == 0;
    if (flag || std::strcmp(value, "false") == 0) return flag;
    const std::string subject =
            "attribute " + Name(name) + " of " + Name(element) + " is " + Quote(value);
    const Location where = LocateInAttributeValue(lint.file, element, attribute, 0);
    if (IsClearlyFalse(value)) {
        Report(lint, where, "flag-spelling",
               subject + ": it reads as false, but a flag is written \"true\" or \"false\"");
    } else {
        Report(lint, where, "flag-read-as-false",
               subject + ": only the exact word \"true\" is true, so it reads as false");
    }
    return flag;
}

void CheckNotNegative(Lint& lint, Location where, const std::string& what, int32_t value) {
    if (value >= 0) return;
    Report(lint, where, "negative-value",
           what + " reads as " + std::to_string(value) + ", below zero, where it means nothing");
}

}  // namespace vibdesc
