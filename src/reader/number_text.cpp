#include "number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cstring>

#include <fast_float/fast_float.h>

namespace kel {
namespace {

// isspace() in the "C" locale, ' ' and '\t' to '\r', as one comparison and one bit test.
constexpr bool IsCSpace(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((uint64_t{0x100003E00} >> byte) & 1) != 0;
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
    *numberEnd = end;
    return value;
}

// A number read, and the end of its text. Returned by value, the end stays in a register: the
// next field's search waits on it.
struct Reading {
    float value;
    const char* end;
};

// Everything the fast path below leaves: long mantissas and large exponents go to fast_float,
// correctly rounded to double as strtod is, and the rest to the C library. Out of line, so that
// the fast path keeps its registers. kToNul as for ReadNumber: the list reader, which only needs
// to know where to look for the next comma, is given the end of the leading blanks of a field
// without a number, so that a long run of them (entity references may make it megabytes) is
// passed over once more at most, by strspn, and not three times.
template <bool kToNul>
__attribute__((noinline)) Reading ReadSlowly(const char* first, const char* last) {
    const char* p = first;
    if (kToNul) {
        p += std::strspn(p, " \t\n\v\f\r");
    } else {
        while (p != last && IsCSpace(*p)) ++p;
    }
    const char* const afterBlanks = p;
    bool negative = false;
    if (p != last && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const bool decimalStart =
            p != last && (IsDigit(*p) || (*p == '.' && p + 1 != last && IsDigit(p[1])));
    const bool hex = decimalStart && p[0] == '0' && p + 1 != last && (p[1] == 'x' || p[1] == 'X');
    if (decimalStart && !hex) {
        double value = 0;
        const fast_float::from_chars_result r = fast_float::from_chars(p, last, value);
        if (r.ec == std::errc()) {
            return {static_cast<float>(negative ? -value : value), r.ptr};
        }
    }
    // strtod passes over the blanks again; from their end, it finds the same number.
    const char* end = nullptr;
    const double value = ReadWithCLibrary(afterBlanks, &end);
    if (end == afterBlanks) return {static_cast<float>(value), kToNul ? afterBlanks : first};
    return {static_cast<float>(value), end};
}

// The powers of ten that doubles hold exactly, positive and negative: a product or quotient takes
// its sign from them exactly, a zero's too, so that the sign costs no branch and no bit work. The
// double is then narrowed once to float, as (float)strtod does.
constexpr double kExactPowersOfTen[23][2] = {
        {1e0, -1e0},   {1e1, -1e1},   {1e2, -1e2},   {1e3, -1e3},   {1e4, -1e4},   {1e5, -1e5},
        {1e6, -1e6},   {1e7, -1e7},   {1e8, -1e8},   {1e9, -1e9},   {1e10, -1e10}, {1e11, -1e11},
        {1e12, -1e12}, {1e13, -1e13}, {1e14, -1e14}, {1e15, -1e15}, {1e16, -1e16}, {1e17, -1e17},
        {1e18, -1e18}, {1e19, -1e19}, {1e20, -1e20}, {1e21, -1e21}, {1e22, -1e22}};

// Eight digit values, the first in the lowest byte, as one number: pairs, fours, then the whole,
// by three multiplications.
inline uint64_t EightDigits(uint64_t values) {
    values = values * 10 + (values >> 8);
    constexpr uint64_t kPairs = 0x000000FF000000FFu;
    return ((values & kPairs) * (100 + (uint64_t{1000000} << 32)) +
            ((values >> 16) & kPairs) * (1 + (uint64_t{10000} << 32))) >>
           32;
}

// The reader proper. Nearly every number of a description file is a decimal of at most 19
// significant digits whose value is m * 10^e with m <= 2^53 and |e| <= 22: m and 10^e are then
// exact doubles, and one multiplication or division rounds correctly, as strtod does (Clinger's
// fast path). That case is read here in one pass; every other text goes to ReadSlowly.
//
// kToNul: the text is NUL-terminated at `last` with no NUL before it, so the bound need not be
// compared: a NUL is no blank, sign, digit, point or exponent and stops every loop by itself.
template <bool kToNul>
inline __attribute__((always_inline)) Reading ReadNumber(const char* first, const char* last) {
    const auto more = [last](const char* p) { return kToNul || p != last; };
    const char* p = first;
    while (more(p) && IsCSpace(*p)) ++p;
    // The sign without a branch: in a list of samples it is as often '-' as not.
    const char sign = more(p) ? *p : '\0';
    const bool negative = sign == '-';
    p += sign == '-' || sign == '+' ? 1 : 0;
    // The commonest number of a wave, a sample "d.dddd", from one 8-byte load without a loop:
    // the same mantissa and power of ten as below, so the same correctly rounded value. The load
    // takes the byte behind the sample too, which only a NUL-terminated text guarantees at `last`;
    // the byte order is the little-endian one of every device this runs on.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (last - p >= (kToNul ? 7 : 8)) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // Digits become 0..9 and the point 0. One addition then tests every byte at once: a digit
        // plus 6 stays below 16, the point plus 0x7F below 0x80, and the byte behind plus 0x50
        // below 0x80 when it is below '0' (a blank, a comma, a point, a NUL: nothing that goes on
        // with a number). No byte carries into the next unless it fails by itself.
        const uint64_t values = word ^ 0x0000303030302E30u;
        if (((values | (values + 0x0050060606067F06u)) & 0x0080F0F0F0F080F0u) == 0) {
            // Four digits by two multiplications: pairs first, then the pairs.
            uint32_t four = static_cast<uint32_t>(values >> 16);
            four = four * 10 + (four >> 8);
            four = ((four & 0x00FF00FFu) * (1 + (100u << 16))) >> 16;
            const uint32_t mantissa = static_cast<uint32_t>(values & 0xF) * 10000 + four;
            return {static_cast<float>(static_cast<double>(mantissa) /
                                       kExactPowersOfTen[4][negative]),
                    p + 6};
        }
    }
#endif
    const char* const digits = p;
    // Past 19 digits the mantissa wraps; such a text is refused below and read slowly.
    uint64_t mantissa = 0;
    for (; more(p); ++p) {
        // One unsigned comparison per digit, and no sign extension.
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        mantissa = mantissa * 10 + digit;
    }
    ptrdiff_t count = p - digits;
    ptrdiff_t fractionDigits = 0;
    if (more(p) && *p == '.') {
        const char* const fraction = ++p;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // A long fraction, as floats printed in full have, takes its first eight digits at once.
        if (last - p >= (kToNul ? 7 : 8)) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const uint64_t values = word ^ 0x3030303030303030u;
            if (((values | (values + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u) == 0) {
                mantissa = mantissa * 100000000 + EightDigits(values);
                p += 8;
            }
        }
#endif
        for (; more(p); ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
        fractionDigits = p - fraction;
        count += fractionDigits;
    } else if (more(p) && (*p == 'x' || *p == 'X')) {
        return ReadSlowly<kToNul>(first, last);  // hexadecimal, or a 0 followed by an x
    }
    constexpr ptrdiff_t kMaxDigits = 19;  // 10^19 - 1 still fits in 64 bits
    if (static_cast<size_t>(count - 1) >= kMaxDigits)
        return ReadSlowly<kToNul>(first, last);  // 0 or >19
    int exponent = -static_cast<int>(fractionDigits);
    constexpr int kMaxExactPower = 22;
    if (more(p) && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (more(q) && (*q == '-' || *q == '+')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (more(q) && IsDigit(*q)) {
            int written = 0;
            for (; more(q) && IsDigit(*q); ++q) {
                if (written <= 2 * kMaxExactPower) written = written * 10 + (*q - '0');
            }
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }
    if (mantissa > (uint64_t{1} << 53) || exponent < -kMaxExactPower || exponent > kMaxExactPower) {
        return ReadSlowly<kToNul>(first, last);
    }
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kExactPowersOfTen[-exponent][negative]
                         : value * kExactPowersOfTen[exponent][negative];
    return {static_cast<float>(value), p};
}

}  // namespace

float ReadFloat(const char* first, const char* last, const char** numberEnd) {
    const Reading reading = ReadNumber<false>(first, last);
    if (numberEnd != nullptr) *numberEnd = reading.end;
    return reading.value;
}

size_t CountFields(const char* text, const char* last) {
    // Sixty-four bytes at a time with the compilers' portable vectors (SSE2, NEON): each comma
    // lane compares to all ones, which subtracted counts one; the byte lanes are summed every 63
    // rounds of four blocks, before one could overflow. The helpers pass vectors by reference
    // only: by value, their calling convention would depend on the vector unit that the target
    // has (without SSE, 32-bit x86 passes them otherwise).
    typedef unsigned char Block __attribute__((vector_size(16)));
    const auto countCommas = [](Block& lanes, const char* p) {
        Block bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        lanes -= reinterpret_cast<Block>(bytes == ',');
    };
    const auto sum = [](const Block& lanes) {
        size_t total = 0;
        for (int lane = 0; lane < 16; ++lane) total += lanes[lane];
        return total;
    };
    size_t commas = 0;
    const char* p = text;
    while (last - p >= 64) {
        Block lanes = {};
        for (int round = 0; round < 63 && last - p >= 64; ++round, p += 64) {
            countCommas(lanes, p);
            countCommas(lanes, p + 16);
            countCommas(lanes, p + 32);
            countCommas(lanes, p + 48);
        }
        commas += sum(lanes);
    }
    Block lanes = {};
    for (; last - p >= 16; p += 16) countCommas(lanes, p);
    commas += sum(lanes);
    for (; p != last; ++p) commas += *p == ',' ? 1 : 0;
    return commas + 1;
}

float* ReadFloatFields(const char* text, const char* last, float* out) {
    const char* field = text;
    for (;;) {
        const Reading reading = ReadNumber<true>(field, last);
        *out++ = reading.value;
        const char* p = reading.end;
        // A number never holds a comma, so the search starts where it ended. The comma mostly
        // stands right behind the number, perhaps after blanks (the NUL at `last` stops them);
        // memchr takes longer tails.
        while (*p == ' ') ++p;
        if (*p != ',') {
            if (p == last) return out;
            p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(last - p)));
            if (p == nullptr) return out;
        }
        // Mostly one blank follows the comma: passed over here, it costs the reader no loop.
        field = p + 1;
        if (*field == ' ') ++field;
    }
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
