// A received message's JSON text as a value. didOpen and didChange carry a document's whole text
// in one string, most of the message; a general JSON lexer takes it a byte at a time into its
// token, and the message, its value and the copies taken of the text would all be held at once.
// So strings that long are found and decoded here, and only the rest of the message, with those
// strings written empty, goes to the JSON library, which is given them back in their places.
#ifndef VIBDESC_LSP_MESSAGE_H
#define VIBDESC_LSP_MESSAGE_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace vibdesc {

using Json = nlohmann::json;

enum class MessageParse {
    kParsed,
    kTooDeep,  // arrays and objects nested deeper than kMaxDepth
    kNotJson,
};

// Deeper than any message of the protocol: parsing, copying and freeing such a value recurse once
// per level, which a hostile or broken client could drive into the stack's end.
inline constexpr int kMaxDepth = 256;

// Strings at least this long, as written, are decoded by DecodeJsonString.
inline constexpr std::size_t kLongString = 4096;

// The value of a JSON text, as Json::parse reads it (strictly, without comments; the last of
// duplicate keys kept); a text that nests too deeply is refused before it is parsed. The second
// form decodes the longest string in place, and that string keeps the message's room: `message`
// is left empty or partly overwritten.
MessageParse ParseMessage(const std::string& message, Json& value,
                          std::size_t longString = kLongString);
MessageParse ParseMessage(std::string&& message, Json& value, std::size_t longString = kLongString);

// Decodes the JSON string whose bytes start at `in`, behind its opening quote, as the JSON
// library's lexer does: the same escapes and surrogate pairs, and the same bytes refused (a control
// character, ill-formed UTF-8, an unknown escape, a lone surrogate, no closing quote). Writes the
// decoded bytes at `out`, which may be `in` (they are never more than the bytes they come from),
// sets `size` to their count and returns the byte behind the closing quote; nullptr where the
// lexer refuses the string.
const char* DecodeJsonString(const char* in, const char* end, char* out, std::size_t& size);

}  // namespace vibdesc

#endif  // VIBDESC_LSP_MESSAGE_H
