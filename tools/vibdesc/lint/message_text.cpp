// The texts that lint's messages are made of: quoted values, names and the kind of a node (the
// known names that a misspelt one was evidently meant as are core/near_names.cpp's).
#include <algorithm>
#include <cstdio>

#include "lint/rules.h"
#include "reader/xml.h"

namespace vibdesc {

using kel::AsChars;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string Quote(std::string_view text) {
    // Counts bytes of the input, not the characters shown, so escapes do not use it up; a text of
    // exactly 40 bytes is shown whole.
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because with a signed char the bytes of UTF-8 characters would be negative,
        // pass the test for control characters below and be escaped.
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut waits for the next one
        // to start: if a two-byte character fills bytes 39 and 40, byte 40 is still written and
        // the cut comes at 41.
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

std::string Name(const xmlNode* node) {
    return Name(node->name != nullptr ? AsChars(node->name) : "");
}

namespace {

// A text as a message names it: trimmed, unless it holds nothing but blanks, which are then what
// it is (`text ""` would say that nothing stands there).
std::string TextKind(const char* kind, const xmlNode* node) {
    const std::string_view text = node->content != nullptr ? AsChars(node->content) : "";
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() && !text.empty()) return std::string("blank ") + kind + " " + Quote(text);
    return kind + (" " + Quote(trimmed));
}

}  // namespace

std::string NodeKind(const xmlNode* node) {
    switch (node->type) {
        case XML_TEXT_NODE:
            return TextKind("text", node);
        case XML_CDATA_SECTION_NODE:
            return TextKind("CDATA section", node);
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

}  // namespace vibdesc
