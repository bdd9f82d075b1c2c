// Every number the tool writes, and the decimal arithmetic of the shortest texts.
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    // No float to_chars in this standard library (libc++ 14).
    return ShortestFloatTextBySearch(value);
#endif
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
