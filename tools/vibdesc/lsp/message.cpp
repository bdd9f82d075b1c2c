#include "lsp/message.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vibdesc {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

std::uint64_t Load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Nonzero when a byte of `word` is below `n` (at most 0x80): the lowest such byte is marked, the
// ones above it may be marked wrongly, which only ever sends a word to the byte-by-byte path.
std::uint64_t HasLess(std::uint64_t word, unsigned char n) {
    return (word - kOnes * n) & ~word & kHighs;
}

std::uint64_t HasByte(std::uint64_t word, char c) {
    return HasLess(word ^ (kOnes * static_cast<unsigned char>(c)), 1);
}

// Whether any of eight bytes is more than a byte that stands for itself in a string: a quote, a
// backslash, a control character or a byte of a multibyte character.
bool HasSpecial(std::uint64_t word) {
    return (HasLess(word, 0x20) | (word & kHighs) | HasByte(word, '"') | HasByte(word, '\\')) != 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of "\uXXXX" at `at`, or -1.
int Escaped(const char* at, const char* end) {
    if (end - at < 6 || at[0] != '\\' || at[1] != 'u') return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = HexDigit(at[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

char* PutUtf8(std::uint32_t c, char* out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The length of the well-formed UTF-8 character at `at` (its first byte 0x80 or above), or 0:
// the lexer takes exactly the sequences of RFC 3629, no overlong form, surrogate or code point
// past U+10FFFF.
std::size_t Utf8Length(const char* at, const char* end) {
    const auto byte = [at](std::size_t i) { return static_cast<unsigned char>(at[i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range; every later one is 80..BF
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - at) < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

#if defined(__SSE2__)
__m128i Load16(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A bit for each of 16 bytes that is a quote or a backslash, and with `more`, a control
// character or a byte of a multibyte character (as signed bytes, both are below 0x20).
int Specials(__m128i block, bool more) {
    __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                 _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')));
    if (more) marks = _mm_or_si128(marks, _mm_cmplt_epi8(block, _mm_set1_epi8(0x20)));
    return _mm_movemask_epi8(marks);
}
#endif

// Where the string that starts behind `at` ends (its closing quote), found as the depth check
// always found it: a backslash takes the byte after it, whatever that is. `size` when it has
// none.
std::size_t StringEnd(const char* text, std::size_t at, std::size_t size) {
    for (;;) {
#if defined(__SSE2__)
        while (size - at >= 16) {
            const int marks = Specials(Load16(text + at), false);
            if (marks != 0) {
                at += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(marks)));
                break;
            }
            at += 16;
        }
#endif
        while (size - at >= 8) {
            const std::uint64_t word = Load(text + at);
            if ((HasByte(word, '"') | HasByte(word, '\\')) != 0) break;
            at += 8;
        }
        while (at < size && text[at] != '"' && text[at] != '\\') ++at;
        if (at >= size) return size;
        if (text[at] == '"') return at;
        at += 2;
        if (at >= size) return size;
    }
}

// A long string of the message: its quotes' offsets, and its place among all its strings
// (object keys and values, in the order written).
struct LongString {
    std::size_t open;
    std::size_t close;
    std::size_t token;
    std::size_t size = 0;  // decoded
    std::string text;
};

// Counts nesting as NestsTooDeeply always did, and finds the strings of `longString` bytes or
// more; kNotJson for a string that never ends.
MessageParse Scan(const std::string& message, std::size_t longString,
                  std::vector<LongString>& found) {
    const char* text = message.data();
    const std::size_t size = message.size();
    int depth = 0;
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = StringEnd(text, i + 1, size);
            if (close == size) return MessageParse::kNotJson;
            if (close - i - 1 >= longString) found.push_back({i, close, tokens, 0, std::string()});
            ++tokens;
            i = close;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return MessageParse::kTooDeep;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return MessageParse::kParsed;
}

// The JSON library's own tree, built from its parse of the message without its long strings:
// each string event is counted, and the long strings are put in at their counts.
class Builder {
  public:
    Builder(Json& root, std::vector<LongString>& strings) : root_(root), strings_(strings) {}

    bool null() { return Put(nullptr) != nullptr; }
    bool boolean(bool value) { return Put(value) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return Put(value) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(value) != nullptr; }
    bool number_float(Json::number_float_t value, const std::string&) {
        return Put(value) != nullptr;
    }
    bool string(std::string& value) { return Put(Take(value)) != nullptr; }
    bool binary(Json::binary_t& value) { return Put(std::move(value)) != nullptr; }
    bool start_object(std::size_t) {
        stack_.push_back(Put(Json::value_t::object));
        return true;
    }
    bool key(std::string& name) {
        // As the library's own parse: the last value of a key written twice is kept.
        key_ = &stack_.back()->get_ref<Json::object_t&>()[Take(name)];
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back(Put(Json::value_t::array));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  private:
    std::string Take(std::string& value) {
        const std::size_t token = tokens_++;
        if (next_ < strings_.size() && strings_[next_].token == token) {
            return std::move(strings_[next_++].text);
        }
        return std::move(value);
    }

    // A container's pointer stays valid while it is on the stack: nothing is added to its parent
    // until it ends.
    template <typename Value>
    Json* Put(Value&& value) {
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            auto& array = top.get_ref<Json::array_t&>();
            array.emplace_back(std::forward<Value>(value));
            return &array.back();
        }
        *key_ = Json(std::forward<Value>(value));
        return key_;
    }

    Json& root_;
    std::vector<LongString>& strings_;
    std::vector<Json*> stack_;
    Json* key_ = nullptr;
    std::size_t tokens_ = 0;
    std::size_t next_ = 0;
};

// `room`: the message itself, where its strings may be decoded in place; else null.
MessageParse Parse(const std::string& message, std::string* room, Json& value,
                   std::size_t longString) {
    value = Json(Json::value_t::discarded);
    std::vector<LongString> strings;
    const MessageParse scanned = Scan(message, longString, strings);
    if (scanned != MessageParse::kParsed) return scanned;
    if (strings.empty()) {
        value = Json::parse(message, nullptr, false);
        return value.is_discarded() ? MessageParse::kNotJson : MessageParse::kParsed;
    }
    // A string that the lexer refuses makes the message no JSON: in JSON, each quote outside a
    // string opens one, so the strings found are the lexer's.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        LongString& s = strings[i];
        const char* begin = message.data() + s.open + 1;
        const char* end = message.data() + s.close + 1;
        char* out = nullptr;
        if (room != nullptr) {
            out = &(*room)[s.open + 1];
        } else {
            s.text.resize(s.close - s.open - 1);
            out = &s.text[0];
        }
        if (DecodeJsonString(begin, end, out, s.size) != end) return MessageParse::kNotJson;
        if (room == nullptr) s.text.resize(s.size);
        if (s.size > strings[longest].size) longest = i;
    }
    std::string rest;
    std::size_t from = 0;
    for (const LongString& s : strings) {
        rest.append(message, from, s.open + 1 - from);
        rest += '"';
        from = s.close + 1;
    }
    rest.append(message, from, std::string::npos);
    if (room != nullptr) {
        for (std::size_t i = 0; i < strings.size(); ++i) {
            if (i != longest) strings[i].text.assign(*room, strings[i].open + 1, strings[i].size);
        }
        // The longest string, most of the message, takes the message's room, with no copy.
        LongString& s = strings[longest];
        std::memmove(&(*room)[0], room->data() + s.open + 1, s.size);
        room->resize(s.size);
        s.text = std::move(*room);
        room->clear();
    }
    Builder builder(value, strings);
    if (!Json::sax_parse(rest, &builder)) {
        value = Json(Json::value_t::discarded);
        return MessageParse::kNotJson;
    }
    return MessageParse::kParsed;
}

}  // namespace

const char* DecodeJsonString(const char* in, const char* end, char* out, std::size_t& size) {
    char* const start = out;
    for (;;) {
#if defined(__SSE2__)
        while (end - in >= 16) {
            const __m128i block = Load16(in);
            const int marks = Specials(block, true);
            const std::size_t plain =
                    marks == 0
                            ? 16
                            : static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(marks)));
            if (out != in) {
                // Sixteen bytes stored below what is still to be read take none of it.
                if (in - out >= 16) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
                } else {
                    std::memmove(out, in, plain);
                }
            }
            in += plain;
            out += plain;
            if (marks != 0) break;
        }
#endif
        while (end - in >= 8) {
            const std::uint64_t word = Load(in);
            if (HasSpecial(word)) break;
            if (out != in) std::memcpy(out, &word, sizeof word);
            in += 8;
            out += 8;
        }
        if (in == end) return nullptr;
        const auto c = static_cast<unsigned char>(*in);
        if (c == '"') {
            size = static_cast<std::size_t>(out - start);
            return in + 1;
        }
        if (c < 0x20) return nullptr;
        if (c < 0x80 && c != '\\') {
            *out++ = *in++;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(in, end);
            if (length == 0) return nullptr;
            for (std::size_t i = 0; i < length; ++i) *out++ = *in++;
            continue;
        }
        if (end - in < 2) return nullptr;
        char plain = 0;
        switch (in[1]) {
            case '"':
            case '\\':
            case '/':
                plain = in[1];
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                const int unit = Escaped(in, end);
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return nullptr;
                in += 6;
                auto point = static_cast<std::uint32_t>(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const int second = Escaped(in, end);
                    if (second < 0xDC00 || second > 0xDFFF) return nullptr;
                    in += 6;
                    point = 0x10000 + ((point - 0xD800) << 10) +
                            (static_cast<std::uint32_t>(second) - 0xDC00);
                }
                out = PutUtf8(point, out);
                continue;
            }
            default:
                return nullptr;
        }
        *out++ = plain;
        in += 2;
    }
}

MessageParse ParseMessage(const std::string& message, Json& value, std::size_t longString) {
    return Parse(message, nullptr, value, longString);
}

MessageParse ParseMessage(std::string&& message, Json& value, std::size_t longString) {
    return Parse(message, &message, value, longString);
}

}  // namespace vibdesc
