// Text for the SVG and HTML that plot writes: escaped, and coordinates without the locale.
#include "plot/svg_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vibdesc::plot {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at text[i] when it is a character that XML 1.0 can hold,
// else 0.
size_t XmlCharLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF) return 0;
    return length;
}

}  // namespace

// `text` as XML character data or attribute value. Bytes that are not UTF-8 and characters that
// XML cannot hold become U+FFFD, so a file name of any bytes keeps the document well-formed.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = XmlCharLength(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        switch (text[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

// A coordinate with at most one decimal; built without printf, whose decimal point would follow
// the locale. A picture holds a coordinate pair per sample, so the text is written in place.
char* WriteNum(char* out, double value) {
    // value * 10 rounded half away from zero, as llround does; the difference from its whole
    // part is exact.
    const double scaled = value * 10;
    long long tenths = static_cast<long long>(scaled);
    const double rest = scaled - static_cast<double>(tenths);
    // Without branches: which way a coordinate rounds is anyone's guess.
    tenths += static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5);
    if (tenths < 0) *out++ = '-';
    unsigned long long magnitude = tenths < 0 ? 0ull - static_cast<unsigned long long>(tenths)
                                              : static_cast<unsigned long long>(tenths);
    static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (magnitude < 100000) {
        // A chart's coordinates, below 10000: four digits, the point and the tenth laid out in
        // a register in 32-bit arithmetic, the first of them first in memory, and as many stored
        // as the number has, without a branch on its digits.
        const unsigned small = static_cast<unsigned>(magnitude);
        const unsigned fraction = small % 10;
        const unsigned w = small / 10;
        const auto byte = [](char c, int at) {
            return static_cast<uint64_t>(static_cast<unsigned char>(c)) << (8 * at);
        };
        const unsigned high = w / 100;
        const unsigned low = w % 100;
        uint64_t text = byte(kPairs[2 * high], 0) | byte(kPairs[2 * high + 1], 1) |
                        byte(kPairs[2 * low], 2) | byte(kPairs[2 * low + 1], 3) | byte('.', 4) |
                        byte(static_cast<char>('0' + fraction), 5);
        const int count = 1 + (w >= 10) + (w >= 100) + (w >= 1000);
        text >>= 8 * (4 - count);
        std::memcpy(out, &text, sizeof text);
        return out + count + (fraction != 0 ? 2 : 0);
    }
#endif
    const unsigned fraction = static_cast<unsigned>(magnitude % 10);
    unsigned long long whole = magnitude / 10;
    int count = 1;
    for (unsigned long long bound = 10; count < 20 && whole >= bound; bound *= 10) ++count;
    for (char* p = out + count; p > out; whole /= 10) {
        *--p = static_cast<char>('0' + whole % 10);
    }
    out += count;
    if (fraction != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + fraction);
    }
    return out;
}

void AppendNum(std::string& out, double value) {
    char text[kNumSize];
    out.append(text, static_cast<size_t>(WriteNum(text, value) - text));
}

std::string Num(double value) {
    std::string text;
    AppendNum(text, value);
    return text;
}

}  // namespace vibdesc::plot
