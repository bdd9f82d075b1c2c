#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

namespace vibdesc {

namespace {

// A finite value's significant digits and decimal exponent: value = ±d.ddd × 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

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
    decimal.exponent = std::atoi(p + 1);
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
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", decimal.exponent < 0 ? '-' : '+',
                  std::abs(decimal.exponent));
    return text + exponent;
}

bool ReadsBackAs(const Decimal& decimal, float value) {
    const std::string text = (decimal.negative ? "-" : "") + ScientificText(decimal);
    return std::strtof(text.c_str(), nullptr) == value;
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
    std::string fixed;
    if (decimal.exponent >= count - 1) {
        // An integer: such a float is exactly the integer it prints as, so print all its digits.
        char integer[48];
        std::snprintf(integer, sizeof integer, "%.0f", static_cast<double>(std::fabs(value)));
        fixed = integer;
    } else if (decimal.exponent >= 0) {
        const size_t point = static_cast<size_t>(decimal.exponent) + 1;
        fixed = decimal.digits.substr(0, point) + "." + decimal.digits.substr(point);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') +
                decimal.digits;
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

}  // namespace vibdesc
