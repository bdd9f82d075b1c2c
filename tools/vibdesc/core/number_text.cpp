// Every number the tool writes, and the decimal arithmetic of the shortest texts.
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <version>

namespace vibdesc {
namespace {

// A decimal number: ±digits × 10^exponent. The search for a float's shortest text and the exact
// difference of two such texts both count in it.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The power of ten of the first digit: the decimal is ±d.ddd × 10^LeadingExponent.
int LeadingExponent(const Decimal& decimal) {
    return decimal.exponent + static_cast<int>(decimal.digits.size()) - 1;
}

// The value rounded to `digitCount` significant digits.
Decimal Rounded(float value, int digitCount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", digitCount - 1, static_cast<double>(value));
    // text is "[-]d[.ddd]e±XX".
    Decimal decimal;
    const char* p = text;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.') decimal.digits += *p;
    }
    decimal.exponent = std::atoi(p + 1) - (digitCount - 1);
    return decimal;
}

// The next decimal of as many digits away from zero: 1.29 -> 1.30, 9.99 -> 10.0.
Decimal NextUp(Decimal decimal) {
    size_t i = decimal.digits.size();
    while (i > 0 && decimal.digits[i - 1] == '9') decimal.digits[--i] = '0';
    if (i > 0) {
        ++decimal.digits[i - 1];
    } else {
        decimal.digits.insert(decimal.digits.begin(), '1');
        decimal.digits.pop_back();
        ++decimal.exponent;
    }
    return decimal;
}

std::string ScientificText(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
    const int leading = LeadingExponent(decimal);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", leading < 0 ? '-' : '+', std::abs(leading));
    return text + exponent;
}

bool ReadsBackAs(const Decimal& decimal, float value) {
    const std::string text = (decimal.negative ? "-" : "") + ScientificText(decimal);
    return std::strtof(text.c_str(), nullptr) == value;
}

// The value of the float's shortest text, exactly, its digits without leading zeros (none at all
// for zero): FloatText gives "[-]digits[.digits][e±XX]".
Decimal DecimalOf(float value) {
    const std::string text = FloatText(value);
    Decimal decimal;
    size_t i = 0;
    if (text[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    int fractionDigits = 0;
    bool point = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        decimal.digits += text[i];
        if (point) ++fractionDigits;
    }
    const int exponent = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
    decimal.exponent = exponent - fractionDigits;
    decimal.digits.erase(0, decimal.digits.find_first_not_of('0'));
    return decimal;
}

// The digits of `decimal` counted in units of 10^exponent (exponent <= decimal.exponent).
std::string DigitsAt(const Decimal& decimal, int exponent) {
    if (decimal.digits.empty()) return "";
    return decimal.digits + std::string(static_cast<size_t>(decimal.exponent - exponent), '0');
}

// Compares digit strings without leading zeros.
bool Less(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// a + b, or a - b for a >= b, on digit strings; the result may have leading zeros.
std::string AddOrSubtract(const std::string& a, const std::string& b, bool subtract) {
    std::string sum(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (size_t k = 0; k < sum.size(); ++k) {
        const int x = k < a.size() ? a[a.size() - 1 - k] - '0' : 0;
        const int y = k < b.size() ? b[b.size() - 1 - k] - '0' : 0;
        int digit = subtract ? x - y - carry : x + y + carry;
        carry = 0;
        if (digit < 0) {
            digit += 10;
            carry = 1;
        } else if (digit > 9) {
            digit -= 10;
            carry = 1;
        }
        sum[sum.size() - 1 - k] = static_cast<char>('0' + digit);
    }
    return sum;
}

}  // namespace

std::string ShortestFloatTextBySearch(float value) {
    // The fewest significant digits that read back as the same float; nine always do. Of that
    // many digits the nearest decimal is tried first, then the one above it: at a power of two
    // the gap below the float is half the gap above, so the nearest can miss where the one above
    // still reads back. The C library is in the "C" locale: the tool never sets another.
    Decimal decimal = Rounded(value, 9);
    for (int digitCount = 1; digitCount < 9; ++digitCount) {
        const Decimal nearest = Rounded(value, digitCount);
        if (ReadsBackAs(nearest, value)) {
            decimal = nearest;
            break;
        }
        const Decimal above = NextUp(nearest);
        if (ReadsBackAs(above, value)) {
            decimal = above;
            break;
        }
    }
    const int count = static_cast<int>(decimal.digits.size());
    const int leading = LeadingExponent(decimal);
    std::string fixed;
    if (leading >= count - 1) {
        // An integer: such a float is exactly the integer it prints as, so print all its digits.
        char integer[48];
        std::snprintf(integer, sizeof integer, "%.0f", static_cast<double>(std::fabs(value)));
        fixed = integer;
    } else if (leading >= 0) {
        const size_t point = static_cast<size_t>(leading) + 1;
        fixed = decimal.digits.substr(0, point) + "." + decimal.digits.substr(point);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-leading - 1), '0') + decimal.digits;
    }
    const std::string scientific = ScientificText(decimal);
    // The shorter form; on a tie the fixed one.
    const std::string& shortest = fixed.size() <= scientific.size() ? fixed : scientific;
    return decimal.negative ? "-" + shortest : shortest;
}

namespace {

constexpr uint64_t kPowersOfTen[] = {1,         10,         100,         1000,
                                     10000,     100000,     1000000,     10000000,
                                     100000000, 1000000000, 10000000000, 100000000000};

// The most decimal places that WriteShortFloatText counts in: a bound of 2^26 units times
// 10^11 stays within 64 bits.
constexpr int kMostPlaces = 11;

// The number of decimal digits of `value` (below 10^9), without a branch: from its bits
// (1233 / 4096 is just above log10(2)), and one more where it reaches the next power of ten.
int DigitCount(uint32_t value) {
    const int bits = 32 - __builtin_clz(value | 1);
    const int guess = bits * 1233 >> 12;
    return guess + (value >= kPowersOfTen[guess] ? 1 : 0);
}

// The nine decimal digits of `value` (below 10^9, zeros in front) at `out`.
void NineDigits(char* out, uint32_t value) {
    static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    out[0] = static_cast<char>('0' + high / 10000);
    std::memcpy(out + 1, kPairs + 2 * (high / 100 % 100), 2);
    std::memcpy(out + 3, kPairs + 2 * (high % 100), 2);
    std::memcpy(out + 5, kPairs + 2 * (low / 100), 2);
    std::memcpy(out + 7, kPairs + 2 * (low % 100), 2);
}

// ±digits × 10^(count - 1 - places) in to_chars' form: fixed or exponent, whichever is shorter,
// fixed on a tie; `whole` where the value is a whole number (its fixed form is then all its
// digits, trailing zeros included). The pieces are copied in blocks of fixed size, which the
// room of kFloatTextSize holds, so that no copy's length depends on the number.
char* WriteDecimalBytes(char* p, uint32_t digits, int places, bool whole) {
    const int count = DigitCount(digits);
    // The digits end at nine + 9; the zeros behind them are a whole number's, and the blocks
    // below read no further than they reach.
    char nine[17];
    NineDigits(nine, digits);
    std::memset(nine + 9, '0', 8);
    const char* first = nine + 9 - count;
    // The decimal exponent of the first digit.
    const int leading = count - 1 - places;
    const int absLeading = leading < 0 ? -leading : leading;
    const int scientificSize = count + (count > 1 ? 1 : 0) + 2 + (absLeading >= 100 ? 3 : 2);
    const int fixedSize = whole ? leading + 1 : leading >= 0 ? count + 1 : count + 1 - leading;
    if (fixedSize <= scientificSize) {
        if (whole) {
            // Below 2^24: at most eight digits, zeros included.
            std::memcpy(p, first, 8);
        } else if (leading >= 0) {
            // At most nine digits around the point.
            std::memcpy(p, first, 8);
            p[leading + 1] = '.';
            std::memcpy(p + leading + 2, first + leading + 1, 8);
        } else {
            // The fixed form is the shorter with at most four zeros behind the point.
            std::memcpy(p, "0.0000", 6);
            std::memcpy(p + 1 - leading, first, 9);
        }
        return p + fixedSize;
    }
    p[0] = first[0];
    if (count > 1) {
        p[1] = '.';
        std::memcpy(p + 2, first + 1, 8);
        p += count + 1;
    } else {
        ++p;
    }
    *p++ = 'e';
    *p++ = leading < 0 ? '-' : '+';
    if (absLeading >= 100) *p++ = static_cast<char>('0' + absLeading / 100);
    *p++ = static_cast<char>('0' + absLeading / 10 % 10);
    *p++ = static_cast<char>('0' + absLeading % 10);
    return p;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The eight decimal digits of `value` (below 10^8, zeros in front) as the bytes of a register,
// the first digit lowest, computed lane by lane: two halves of four digits, four pairs, eight
// digits.
uint64_t EightDigits(uint32_t value) {
    const uint64_t halves = value / 10000 | static_cast<uint64_t>(value % 10000) << 32;
    const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Full;
    const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Full;
    return (tens | (pairs - tens * 10) << 8) + 0x3030303030303030ull;
}

void Store(char* at, uint64_t bytes) {
    std::memcpy(at, &bytes, sizeof bytes);
}
#endif

// WriteDecimalBytes' text, built in registers and stored in blocks of eight bytes where the
// digits are at most eight: reading back bytes just stored in pieces would stall every number.
char* WriteDecimal(char* p, uint32_t digits, int places, bool whole) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const int count = DigitCount(digits);
    if (count > 8) return WriteDecimalBytes(p, digits, places, whole);
    // The digits, first lowest, and zeros above them.
    const uint64_t zeros = 0x3030303030303030ull;
    const int skip = 8 * (8 - count);
    const uint64_t text = EightDigits(digits) >> skip | (skip == 0 ? 0 : zeros << (64 - skip));
    const int leading = count - 1 - places;
    const int absLeading = leading < 0 ? -leading : leading;
    const int scientificSize = count + (count > 1 ? 1 : 0) + 2 + (absLeading >= 100 ? 3 : 2);
    const int fixedSize = whole ? leading + 1 : leading >= 0 ? count + 1 : count + 1 - leading;
    if (fixedSize <= scientificSize) {
        if (whole) {
            // Below 2^24: at most eight digits, zeros included.
            Store(p, text);
        } else if (leading >= 0) {
            Store(p, text);
            p[leading + 1] = '.';
            Store(p + leading + 2, text >> (8 * (leading + 1)));
        } else {
            // The fixed form is the shorter with at most four zeros behind the point.
            std::memcpy(p, "0.0000", 6);
            Store(p + 1 - leading, text);
        }
        return p + fixedSize;
    }
    p[0] = static_cast<char>(text & 0xff);
    if (count > 1) {
        p[1] = '.';
        Store(p + 2, text >> 8);
        p += count + 1;
    } else {
        ++p;
    }
    *p++ = 'e';
    *p++ = leading < 0 ? '-' : '+';
    if (absLeading >= 100) *p++ = static_cast<char>('0' + absLeading / 100);
    *p++ = static_cast<char>('0' + absLeading / 10 % 10);
    *p++ = static_cast<char>('0' + absLeading % 10);
    return p;
#else
    return WriteDecimalBytes(p, digits, places, whole);
#endif
}

// The shortest text of a finite float of magnitude in [2^-27, 2^24), written at `out` in
// to_chars' own choice of digits and form; null where the value lies outside that range or its
// shortest digits lie beyond kMostPlaces decimal places or are a tie between two decimals, which
// the general conversion then settles. Every dump, diff and plot writes millions of numbers, at
// several times the cost of this search with the general one: a float and the bounds of the
// reals that read back as it are exact binary fractions, so the fewest decimal places at which a
// whole number lies between the bounds are found in integers.
char* WriteShortFloatText(char* out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 23 & 0xff);
    // 2^-27 is biased 100; 2^24 is biased 151.
    if (biased < 100 || biased >= 151) return nullptr;
    const uint64_t mantissa = (bits & 0x7fffff) | 0x800000;
    char* p = out;
    if ((bits >> 31) != 0) *p++ = '-';
    // |value| = mantissa * 2^-scale, 0 <= scale <= 50.
    const int scale = 150 - biased;
    if (scale <= 23 && (mantissa & ((uint64_t{1} << scale) - 1)) == 0) {
        // A whole number: its digits without the zeros at its end are its shortest.
        uint32_t digits = static_cast<uint32_t>(mantissa >> scale);
        int places = 0;
        while (digits % 10 == 0) {
            digits /= 10;
            --places;
        }
        return WriteDecimal(p, digits, places, true);
    }

    // The value and the bounds of the reals that read back as it, in units of 2^-(scale + 2):
    // halfway to the neighbours, the gap below a power of two being half the gap above. A float
    // with an even mantissa owns its bounds (a tie reads as the even neighbour).
    const int shift = scale + 2;
    const uint64_t middle = mantissa << 2;
    const uint64_t low = mantissa == 0x800000 ? middle - 1 : middle - 2;
    const uint64_t high = middle + 2;
    const bool ownsBounds = (mantissa & 1) == 0;
    const uint64_t unit = uint64_t{1} << shift;
    // The first whole number at or above the low bound is (low + lowUp) >> shift, the last at or
    // below the high bound (high - highDown) >> shift.
    const uint64_t lowUp = ownsBounds ? unit - 1 : unit;
    const uint64_t highDown = ownsBounds ? 0 : 1;
    // No whole number but the value's own lies between the bounds of a float below 2^24, so one
    // place at least; and the first digit stands at most at 10^floor(log10(2^(24 - scale))).
    int places = 1;
    if (scale > 24) places = ((scale - 24) * 78913 >> 18) + 1;
    uint64_t power = kPowersOfTen[places];
    for (; places <= kMostPlaces; ++places, power *= 10) {
        const uint64_t first = (low * power + lowUp) >> shift;
        const uint64_t last = (high * power - highDown) >> shift;
        if (first > last) continue;
        uint64_t chosen = first;
        if (first != last) {
            // Several: the one nearest the value; a tie goes to the general conversion.
            const uint64_t scaled = middle * power;
            const uint64_t rest = scaled & (unit - 1);
            if (rest == unit / 2) return nullptr;
            chosen = (scaled >> shift) + (rest > unit / 2 ? 1 : 0);
            if (chosen < first) chosen = first;
            if (chosen > last) chosen = last;
        }
        return WriteDecimal(p, static_cast<uint32_t>(chosen), places, false);
    }
    return nullptr;
}

}  // namespace

char* WriteFloatText(char* out, float value) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        if (value < 0) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (value == 0) {
        if (std::signbit(value)) *out++ = '-';
        *out = '0';
        return out + 1;
    }
    if (char* end = WriteShortFloatText(out, value)) return end;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::to_chars(out, out + kFloatTextSize, value).ptr;
#else
    // No float to_chars in this standard library (libc++ 14).
    const std::string text = ShortestFloatTextBySearch(value);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
#endif
}

void AppendFloatText(std::string& out, float value) {
    char buffer[kFloatTextSize];
    out.append(buffer, WriteFloatText(buffer, value));
}

std::string FloatText(float value) {
    char buffer[kFloatTextSize];
    return std::string(buffer, WriteFloatText(buffer, value));
}

std::string ExactDifference(float a, float b) {
    const Decimal x = DecimalOf(a);
    const Decimal y = DecimalOf(b);
    const int exponent = std::min(x.exponent, y.exponent);
    const std::string xd = DigitsAt(x, exponent);
    const std::string yd = DigitsAt(y, exponent);
    std::string digits;
    if (x.negative != y.negative) {
        digits = AddOrSubtract(xd, yd, false);
    } else {
        digits = Less(xd, yd) ? AddOrSubtract(yd, xd, true) : AddOrSubtract(xd, yd, true);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) return "0";
    return digits + "e" + std::to_string(exponent);
}

std::string DifferenceText(float a, float b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return "0";
    if (std::isnan(a) || std::isnan(b)) return "nan";
    if (!std::isfinite(a) || !std::isfinite(b)) return "inf";
    return FloatText(std::strtof(ExactDifference(a, b).c_str(), nullptr));
}

std::string NumberText(float value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f) {
        return std::to_string(static_cast<long long>(value));
    }
    return FloatText(value);
}

}  // namespace vibdesc
