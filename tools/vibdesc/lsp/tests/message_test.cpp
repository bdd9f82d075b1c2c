// A message's JSON read by the server's own string decoder for its long strings: each string and
// each message read exactly as the JSON library reads them, refused where it refuses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/message.h"

namespace vibdesc {
namespace {

// The bodies of JSON strings, between their quotes: escapes, surrogates, UTF-8 the lexer takes
// and the bytes it refuses.
const std::vector<std::string>& StringBodies() {
    static const std::vector<std::string> bodies = {
            "",
            "plain text",
            R"(\" \\ \/ \b \f \n \r \t)",
            R"(\u0000)",
            R"(a\u0000b)",
            R"(\u0041\u00e9\u00E9\u20ac\uFFFF\uffff\u07FF\u0800)",
            R"(\ud83d\ude00)",
            R"(\uD83D\uDE00\uDBFF\uDFFF\uD800\uDC00)",
            R"(\ud83d)",
            R"(\ud83dx)",
            R"(\ud83d\u0041)",
            R"(\ud83d\ud83d)",
            R"(\ud83d\n)",
            R"(\ude00)",
            R"(\u12G4)",
            R"(\u12)",
            R"(\U0041)",
            R"(\x41)",
            R"(\')",
            R"(\)",
            "\t",
            "\x01",
            "\x1f",
            "\x7f",
            "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \xed\x9f\xbf \xee\x80\x80",
            "\xc0\xaf",
            "\xc1\xbf",
            "\xc3",
            "\xc3\x28",
            "\x80",
            "\xbf",
            "\xe0\x9f\xbf",
            "\xe0\xa0",
            "\xed\xa0\x80",
            "\xf0\x8f\xbf\xbf",
            "\xf4\x90\x80\x80",
            "\xf5\x80\x80\x80",
            "\xff",
    };
    return bodies;
}

// What the JSON library makes of the string "`body`", and whether it takes it.
bool LibraryReads(const std::string& body, std::string& text) {
    const Json value = Json::parse("\"" + body + "\"", nullptr, false);
    if (value.is_discarded()) return false;
    text = value.get<std::string>();
    return true;
}

TEST(LspMessage, DecodesEachStringAsTheJsonLibraryDoes) {
    for (const std::string& body : StringBodies()) {
        std::string expected;
        const bool taken = LibraryReads(body, expected);
        // Placed after runs of plain bytes of every length, so that the special bytes fall in
        // each place of the blocks read at once, and followed by more plain text.
        for (std::size_t before = 0; before < 40; ++before) {
            const std::string written =
                    std::string(before, 'p') + body + " and plain text after it";
            std::string wanted;
            ASSERT_EQ(LibraryReads(written, wanted), taken) << before << ": " << body;
            const std::string literal = written + "\"";
            for (const bool inPlace : {false, true}) {
                SCOPED_TRACE(std::to_string(before) + (inPlace ? " in place: " : ": ") + body);
                std::string room = literal;
                std::string out(literal.size(), '\0');
                std::size_t size = 0;
                const char* end = DecodeJsonString(room.data(), room.data() + room.size(),
                                                   inPlace ? &room[0] : &out[0], size);
                if (!taken) {
                    EXPECT_EQ(end, nullptr);
                    continue;
                }
                ASSERT_EQ(end, room.data() + room.size());
                EXPECT_EQ((inPlace ? room : out).substr(0, size), wanted);
            }
        }
        // A string that never ends is refused, whatever it holds.
        std::string cut = body;
        std::size_t size = 0;
        EXPECT_EQ(DecodeJsonString(cut.data(), cut.data() + cut.size(), &cut[0], size), nullptr)
                << body;
    }
}

// Messages whose long strings stand everywhere a string can: as keys, at other depths, inside
// other strings, twice under one key; and messages the library refuses around them.
std::vector<std::string> Messages() {
    const std::string text = std::string(5000, 't') + R"(\n\"<a/>\"\u00e9)";
    const std::string other = std::string(6000, 'o');
    std::vector<std::string> messages = {
            R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)"
            R"("file:///a.xml","version":1,"text":")" +
                    text + R"("}}})",
            R"({"text":")" + text + R"(","text":"short"})",
            R"({"text":"short","text":")" + text + R"("})",
            R"({"text":")" + text + R"(","text":")" + other + R"("})",
            R"({"text":{"text":")" + text + R"("},"text":[")" + other + R"("]})",
            R"({"a":"\"text\":\")" + other + R"(\"","text":")" + text + R"("})",
            R"({")" + other + R"(":1,"text":")" + text + R"("})",
            R"([")" + text + R"(",")" + other + R"(",1,2.5,-3,true,false,null,{},[]])",
            "\"" + text + "\"",
            "\xef\xbb\xbf{\"text\":\"" + text + "\"}",
            " \r\n\t{\"text\" : \"" + text + "\" } \n",
            R"({"text":")" + text + R"("} x)",
            R"({"text":")" + text + R"("}{})",
            R"({"text":")" + text + R"(",})",
            R"({"text":")" + text + R"(" "more":1})",
            R"({"text":")" + text + R"(\x"})",
            R"({"text":")" + text + R"(\ud800"})",
            R"({"text":")" + text + "\x01\"}",
            R"({"text":")" + text,
            R"({"text":")" + text + R"(\")",
            R"({"text":")" + text + R"("},"b":)" + std::string(300, '['),
            R"({"text":")" + text + R"(\x"},)" + std::string(300, '['),
            R"({"text":")" + text + std::string(300, '[') + R"("})",
            R"({"n":1e999,"text":")" + text + R"("})",
            R"({"n":18446744073709551615,"m":-9223372036854775808,"f":0.1,"text":")" + text +
                    R"("})",
            std::string(256, '[') + "\"" + text + "\"" + std::string(256, ']'),
            R"({"text":")" + text + "\"}" + std::string(257, '['),
    };
    return messages;
}

// kTooDeep where the message nests past kMaxDepth outside its strings, as the depth was always
// counted; else what the library makes of it.
MessageParse Expected(const std::string& message, Json& value) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return MessageParse::kTooDeep;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    value = Json::parse(message, nullptr, false);
    return value.is_discarded() ? MessageParse::kNotJson : MessageParse::kParsed;
}

TEST(LspMessage, ReadsEachMessageAsTheJsonLibraryDoes) {
    for (const std::string& message : Messages()) {
        Json expected;
        const MessageParse outcome = Expected(message, expected);
        // At 0 every string is the decoder's, keys and short strings too.
        for (const std::size_t longString : {std::size_t{0}, std::size_t{1}, kLongString}) {
            SCOPED_TRACE(std::to_string(longString) + ": " + message.substr(0, 80));
            Json value;
            EXPECT_EQ(ParseMessage(message, value, longString), outcome);
            if (outcome == MessageParse::kParsed) {
                EXPECT_EQ(value, expected);
            }
            std::string given = message;
            Json taken;
            EXPECT_EQ(ParseMessage(std::move(given), taken, longString), outcome);
            if (outcome == MessageParse::kParsed) {
                EXPECT_EQ(taken, expected);
            }
        }
    }
}

}  // namespace
}  // namespace vibdesc
