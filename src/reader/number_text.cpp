#include "number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <fast_float/fast_float.h>

namespace kel {
namespace {

// isspace() in the "C" locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The rare forms (hexadecimal, infinities, NaN payloads, no number at all) go to the C library
// itself, in a "C" locale object of our own, so every answer matches it by construction.
double ReadWithCLibrary(const char* first, const char** numberEnd) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = strtod_l(first, &end, cLocale);
    if (numberEnd != nullptr) *numberEnd = end;
    return value;
}

}  // namespace

float ReadFloat(const char* first, const char* last, const char** numberEnd) {
    const char* p = first;
    while (p != last && IsCSpace(*p)) ++p;
    const char* digits = p;
    bool negative = false;
    if (digits != last && (*digits == '-' || *digits == '+')) {
        negative = *digits == '-';
        ++digits;
    }
    // The common decimal case: correctly rounded to double, as strtod is, then narrowed once.
    const bool decimalStart =
            digits != last &&
            (IsDigit(*digits) || (*digits == '.' && digits + 1 != last && IsDigit(digits[1])));
    const bool hex = decimalStart && digits[0] == '0' && digits + 1 != last &&
                     (digits[1] == 'x' || digits[1] == 'X');
    if (decimalStart && !hex) {
        double value = 0;
        const fast_float::from_chars_result r = fast_float::from_chars(digits, last, value);
        if (r.ec == std::errc()) {
            if (numberEnd != nullptr) *numberEnd = r.ptr;
            return static_cast<float>(negative ? -value : value);
        }
    }
    const char* end = nullptr;
    const double value = ReadWithCLibrary(first, &end);
    if (numberEnd != nullptr) *numberEnd = end;
    return static_cast<float>(value);
}

int32_t ReadInt32(const char* text, const char** numberEnd, bool* overflowed) {
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    if (!IsDigit(*p)) {
        if (numberEnd != nullptr) *numberEnd = text;
        if (overflowed != nullptr) *overflowed = false;
        return 0;
    }
    // Accumulate the magnitude up to just beyond the int32_t range, then keep consuming digits.
    constexpr uint64_t kLimit = uint64_t{1} << 31;  // |INT32_MIN|
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; IsDigit(*p); ++p) {
        if (!saturated) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
            if (magnitude > kLimit) saturated = true;
        }
    }
    if (numberEnd != nullptr) *numberEnd = p;
    int32_t result;
    if (negative) {
        result = saturated ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    } else {
        if (magnitude > static_cast<uint64_t>(INT32_MAX)) saturated = true;
        result = saturated ? INT32_MAX : static_cast<int32_t>(magnitude);
    }
    if (overflowed != nullptr) *overflowed = saturated;
    return result;
}

}  // namespace kel
