/*
 * Builds strings for messages: a number joined to the noun form that fits it, and a text whose
 * control bytes are spelled out while other bytes, those of UTF-8 sequences included, pass through
 * unchanged.
 */
#include "core/text.h"

#include <cstdio>

namespace vibdesc {

std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Unsigned, since a negative char from a UTF-8 sequence would count as below 0x20 and be
        // escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vibdesc
