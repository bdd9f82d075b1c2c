// vibdesc lsp driven over a pipe by the tests' own client: the protocol's cases in a table, lint's
// diagnostics as `vibdesc lint --format json` gives them, and hover, completion, code actions and
// formatting on a file with known mistakes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "run_tool.h"

namespace vibdesc_test {
namespace {

// An editor's name for a document that is never on disk: the server reads only what it is sent.
constexpr char kUri[] = "file:///project/vibrators.xml";

// The default names the document that most tests open; a test with a second document passes that
// one's URI, which must be the same string it was opened under.
Json Doc(const std::string& uri = kUri) {
    return {{"uri", uri}};
}

// LSP counts both from 0, and characters in UTF-16 units. Most texts here are ASCII, so a column
// is also the byte offset in its line: in "  <vibrator", the "<" stands at character 2.
Json Position(long line, long character) {
    return {{"line", line}, {"character", character}};
}

// The version is 1 on each call, so tests number their changes from 2. Nothing is read here: the
// server publishes diagnostics in reply, and they wait in the stream until a test takes them or
// Response() passes over them. Tests also call it again for a URI that is already open, without a
// didClose, to give that document a wholly new text.
void Open(LspClient& client, const std::string& text, const std::string& uri = kUri) {
    client.Notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri}, {"languageId", "xml"}, {"version", 1}, {"text", text}}}});
}

// A null answer has no "error" either and so also gives 0. Where 0 is the expected value, a test
// must check for silence separately; a comparison with a real code fails on silence by itself.
long ErrorCode(const Json& response) {
    return response.contains("error") ? response["error"].value("code", 0L) : 0;
}

// Each case is sent in turn to one server; its answer is the next message, or no message.
struct ProtocolCase {
    const char* name;
    std::string message;  // framed, unless `raw`
    bool raw;
    long expectedError;  // 0: a result; -1: no answer at all
};

// The order of the table is part of the test, since one server keeps its state from case to case.
// The first cases need it not yet initialized, "initialize" opens the middle part, and "shutdown"
// must come before the request that is refused because of it. The codes are those of JSON-RPC and
// LSP, such as -32700 for a message that cannot be parsed, -32601 for an unknown method and -32002
// for a server not yet initialized.
TEST(LspProtocol, AnswersEveryMessageItDeservesAndNothingElse) {
    // Two raw cases write their own header around this message, so its size is taken from the
    // string. The answer -32601 shows that the body was read whole: a wrongly cut one would be a
    // parse error.
    const std::string unknown = R"({"jsonrpc":"2.0","id":20,"method":"workspace/nothing"})";
    const std::string length = std::to_string(unknown.size());
    const std::vector<ProtocolCase> cases = {
            {"request before initialize",
             R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{}})", false,
             -32002},
            {"notification before initialize",
             R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", false, -1},
            {"malformed JSON", R"({"jsonrpc":"2.0","id":)", false, -32700},
            {"JSON that is no request", "[1,2]", false, -32600},
            {"a request without a method", R"({"jsonrpc":"2.0","id":11})", false, -32600},
            {"an id that is an object", R"({"jsonrpc":"2.0","id":{},"method":"x"})", false, -32600},
            {"a header without Content-Length", "Content-Type: x\r\n\r\n", true, -32700},
            {"arrays nested a hundred thousand deep",
             R"({"jsonrpc":"2.0","id":9,"method":"x","params":)" + std::string(100000, '[') +
                     std::string(100000, ']') + "}",
             false, -32600},
            {"initialize",
             R"({"jsonrpc":"2.0","id":12,"method":"initialize","params":{"capabilities":{}}})",
             false, 0},
            {"initialize twice",
             R"({"jsonrpc":"2.0","id":13,"method":"initialize","params":{"capabilities":{}}})",
             false, -32600},
            {"an unknown request", R"({"jsonrpc":"2.0","id":14,"method":"workspace/nothing"})",
             false, -32601},
            {"an unknown notification", R"({"jsonrpc":"2.0","method":"$/nothing"})", false, -1},
            {"Content-Length without a blank after its colon",
             "Content-Length:" + length + "\r\n\r\n" + unknown, true, -32601},
            {"a blank line before the header",
             "\r\nContent-Length: " + length + "\r\n\r\n" + unknown, true, -32601},
            {"a request on a document that is not open",
             R"({"jsonrpc":"2.0","id":15,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///none"},"position":{"line":0,"character":0}}})",
             false, -32602},
            {"open with a text of the wrong type",
             R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a","text":5}}})",
             false, -1},
            {"open a file that is not XML",
             R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///b","version":1,"text":"not xml \u0000 at all"}}})",
             false, 0},
            {"hover with a position of the wrong type",
             R"({"jsonrpc":"2.0","id":16,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///b"},"position":"here"}})",
             false, -32602},
            {"formatting a file that is not XML",
             R"({"jsonrpc":"2.0","id":17,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///b"},"options":{}}})",
             false, -32803},
            {"shutdown", R"({"jsonrpc":"2.0","id":18,"method":"shutdown"})", false, 0},
            {"a request after shutdown",
             R"({"jsonrpc":"2.0","id":19,"method":"textDocument/hover","params":{}})", false,
             -32600},
    };
    // Initialize() is left out on purpose, as the table sends that request itself after the cases
    // that must come before it.
    LspClient client;
    for (const ProtocolCase& c : cases) {
        client.SendText(c.message, c.raw);
        // Silence can only be shown by waiting, so those cases cost 0.3 seconds each. An answer
        // that came later than that would be read as the next case's and fail there. The 30
        // seconds are a limit, not a delay: Next() returns as soon as a message is there.
        const Json answer = client.Next(c.expectedError == -1 ? 0.3 : 30);
        if (c.expectedError == -1) {
            EXPECT_TRUE(answer.is_null()) << c.name << ": " << answer;
        } else if (c.expectedError == 0) {
            // contains() is false on null, so without this check a server that said nothing would
            // pass the next one.
            EXPECT_FALSE(answer.is_null()) << c.name;
            EXPECT_FALSE(answer.contains("error")) << c.name << ": " << answer;
        } else {
            EXPECT_EQ(ErrorCode(answer), c.expectedError) << c.name << ": " << answer;
        }
    }
    // The table has already sent "shutdown", which is what makes 0 the right status here; without
    // it the status is 1, as the next test shows.
    client.Notify("exit");
    EXPECT_EQ(client.Wait(), 0);
}

TEST(LspProtocol, ExitWithoutShutdownAndTheEndOfInputEndWithOne) {
    LspClient exiting;
    exiting.Initialize();
    exiting.Notify("exit");
    EXPECT_EQ(exiting.Wait(), 1);
    // No "exit" is sent to this one: Wait() closes the server's input, and the end of the stream
    // alone has to stop it.
    LspClient ending;
    ending.Initialize();
    EXPECT_EQ(ending.Wait(), 1);
}

// Bytes that are no frame it can read, each followed by a frame it can: the server says what it
// refused, finds that frame and answers it, however the broken one misled it, and still ends with
// 0 after shutdown.
TEST(LspProtocol, FindsTheNextFrameAfterOneItCannotRead) {
    // A valid request with an id of its own. Where it follows a broken header it must be passed
    // over as part of the damage; if the server took it for a message, the answer would carry 99
    // and the check of the id below would fail.
    const std::string body = R"({"jsonrpc":"2.0","id":99,"method":"workspace/nothing"})";
    const std::string noLength = "a header without Content-Length";
    const std::string notJson = "the message is not JSON";
    const std::string noNumber = "a Content-Length that is no number";
    const std::string noHeader =
            "bytes that are no header, passed over up to the next Content-Length";
    // The body is 54 bytes long, so the short Content-Length says 51. The server reads 51 bytes,
    // which end inside a string and are not JSON, and is left with three bytes, g"}, that are no
    // header: two refusals. In several cases the next good header follows directly on the same
    // line as the rubbish, so looking for it only at the start of a line would not find it. The
    // last case is 3 MiB without a line end.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> refusals;  // the errors without an id that come first
    } cases[] = {
            {"a header without Content-Length, and its body",
             "Content-Type: x\r\n\r\n" + body,
             {noLength}},
            {"a Content-Length a few bytes short",
             "Content-Length: " + std::to_string(body.size() - 3) + "\r\n\r\n" + body,
             {notJson, noHeader}},
            {"a Content-Length that is not a number",
             "Content-Length: 12abc\r\n\r\n" + body,
             {noNumber}},
            {"a negative Content-Length", "Content-Length: -5\r\n\r\n" + body, {noNumber}},
            {"a line that is no header", "hello\r\n", {noHeader}},
            {"a header line that never ends", std::string(3 << 20, 'x'), {noHeader}},
    };
    LspClient client;
    client.Initialize();
    long id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.SendText(c.bytes, true);
        // A second "initialize" is refused with -32600 whatever came before it, so the good frame
        // has a known answer, and its fresh id tells that answer from those to the broken bytes.
        client.Request(++id, "initialize", {{"capabilities", Json::object()}});
        std::vector<std::string> refusals;
        Json answer = client.Next();
        // An error for bytes that yielded no request has a null id, and such errors are gathered
        // until a message with an id comes. The test for null comes first, so that a silent server
        // ends the loop.
        for (; !answer.is_null() && answer["id"].is_null(); answer = client.Next()) {
            EXPECT_EQ(ErrorCode(answer), -32700) << answer;
            refusals.push_back(answer["error"].value("message", ""));
        }
        // Comparing the whole list fixes the number and order of the refusals as well as their
        // words: a long run of bytes that are no header must give one error, not one for each line
        // or block read.
        EXPECT_EQ(refusals, c.refusals);
        EXPECT_EQ(answer["id"], id) << answer;
        EXPECT_EQ(ErrorCode(answer), -32600) << answer;
    }
    client.Request(++id, "shutdown");
    // The result of "shutdown" is null in LSP, so the test is that the member is there, not what
    // it holds.
    EXPECT_TRUE(client.Response(id).contains("result"));
    client.Notify("exit");
    EXPECT_EQ(client.Wait(), 0);
}

// The diagnostics of a file are lint's, check for check: place, severity, code and message.
void ExpectLintOf(const std::string& path, const Json& diagnostics) {
    const ToolRun lint = RunVibdesc({"lint", "--format", "json", path});
    // With exceptions off, output that is not JSON gives a discarded value, which is no array; the
    // next check then fails and prints what lint wrote, instead of an exception ending the test.
    const Json expected = Json::parse(lint.out, nullptr, false);
    // A failed ASSERT leaves only this function, and the calling test goes on. The sizes must
    // agree before the loop, which indexes both arrays alike.
    ASSERT_TRUE(expected.is_array()) << lint.out << lint.err;
    ASSERT_EQ(diagnostics.size(), expected.size()) << diagnostics;
    // Without a finding the loop below would compare nothing and pass.
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Json& d = diagnostics[i];
        const Json& e = expected[i];
        EXPECT_EQ(d["range"]["start"]["line"], e["line"].get<long>() - 1) << e;
        EXPECT_EQ(d["range"]["start"]["character"], e["column"].get<long>() - 1) << e;
        // LSP's severities are 1 for an error and 2 for a warning.
        EXPECT_EQ(d["severity"], e["severity"] == "error" ? 1 : 2) << e;
        EXPECT_EQ(d["code"], e["check"]) << e;
        EXPECT_EQ(d["message"], e["message"]) << e;
    }
}

TEST(LspDiagnostics, AreLintsOnOpenAndOnEveryChange) {
    const std::string path = std::string(VIBDESC_SOURCE_DIR) + "/examples/mistakes.xml";
    LspClient client;
    client.Initialize();
    // The server gets the file's own bytes under the file's own URI, so its findings can be held
    // against a lint run on that path.
    Open(client, ReadFile(path), FileUri(path));
    const Json opened = client.Diagnostics();
    EXPECT_EQ(opened["uri"], FileUri(path));
    EXPECT_EQ(opened["version"], 1);
    ExpectLintOf(path, opened["diagnostics"]);

    // A change that brings a suppression comment and a mistake of its own.
    const std::string changed =
            "<vibrators>\n  <!-- vibdesc-lint: disable=missing-platform -->\n"
            "  <vibrator TYPE=\"A\" WEAK_VIBRATOR=\"True\"/>\n</vibrators>\n";
    // The changed text exists only in the server; the file under the document's URI still has the
    // old one. Lint therefore reads a copy, and the comparison would fail if the server had gone
    // back to the disk.
    const TempFile file(changed);
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", FileUri(path)}, {"version", 2}}},
                   {"contentChanges", {{{"text", changed}}}}});
    const Json after = client.Diagnostics();
    EXPECT_EQ(after["version"], 2);
    ExpectLintOf(file.path(), after["diagnostics"]);
    // The vibrator has no PLATFORM, but the comment above it turns that check off. What is left is
    // the finding on WEAK_VIBRATOR, so the count shows that the suppression works in the server
    // too and not only that both sides agree.
    EXPECT_EQ(after["diagnostics"].size(), 1u) << after;

    // An editor keeps showing the last list it was sent, so closing has to publish an empty one to
    // clear it.
    client.Notify("textDocument/didClose", {{"textDocument", {{"uri", FileUri(path)}}}});
    EXPECT_EQ(client.Diagnostics()["diagnostics"], Json::array());
}

// Bytes that lint refuses or reads in its own way: the server says what lint says of a file of
// those bytes, `unreadable` included (at the text's start).
TEST(LspDiagnostics, AreLintsForBytesThatLintRefuses) {
    const std::string root = "<vibrators>\n  <vibrator TYPE=\"A\" PLATFORM=\"p\"/>\n</vibrators>\n";
    // Texts with a NUL are built with an explicit length, because a string made from a plain
    // literal would end at the first NUL. The binary literal is split after \x7f, since the hex
    // escape would otherwise take the E as one more digit.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
            {"binary", std::string("\x7f"
                                   "ELF\x02\x01\x01\0\0\0\n\x1b[31m",
                                   15)},
            {"a NUL after the root", root + std::string("\0junk", 5)},
            {"a NUL inside the root", "<vibrators>\n" + std::string(1, '\0') + "\n</vibrators>\n"},
            {"empty", ""},
            {"no XML", "not XML\n"},
    };
    LspClient client;
    client.Initialize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.text);
        const ToolRun lint = RunVibdesc({"lint", "--format", "json", file.path()});
        const Json expected = Json::parse(lint.out, nullptr, false);
        ASSERT_TRUE(expected.is_array() && !expected.empty()) << lint.out << lint.err;
        // Each case opens the same URI again, so a finding left over from the text before would
        // show up in the count.
        Open(client, c.text);
        const Json diagnostics = client.Diagnostics()["diagnostics"];
        ASSERT_EQ(diagnostics.size(), expected.size()) << diagnostics << expected;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Json& d = diagnostics[i];
            const Json& e = expected[i];
            EXPECT_EQ(d["code"], e["check"]) << d;
            EXPECT_EQ(d["message"], e["message"]) << d;
            EXPECT_EQ(d["severity"], e["severity"] == "error" ? 1 : 2) << d;
            // A line or column of 0 in lint's output would become -1, which LSP does not allow, so
            // it is held at 0: 1 and 0 both give 0, and 2 gives 1.
            EXPECT_EQ(d["range"]["start"], Position(std::max(0L, e["line"].get<long>() - 1),
                                                    std::max(0L, e["column"].get<long>() - 1)))
                    << d;
        }
    }
    // Formatting a document that lint cannot read says why, as fmt does.
    Open(client, cases[0].text);
    client.Diagnostics();
    client.Request(2, "textDocument/formatting", {{"textDocument", Doc()}, {"options", {}}});
    const Json refused = client.Response(2);
    EXPECT_EQ(ErrorCode(refused), -32803) << refused;
    EXPECT_EQ(refused["error"].value("message", ""), "vibdesc fmt: is a binary file, not XML");
    // A change of a range in such a document lands on its line: without the NUL it is XML.
    Open(client, cases[2].text);
    // The diagnostics of the opening must be read here, or the call after the change would return
    // them in place of the new ones.
    client.Diagnostics();
    // The text is the root's start tag, a line with only the NUL, and the end tag. The range from
    // 1:0 to 1:1 is exactly that NUL; once it is gone an empty root is left, and the one finding
    // is that it has no vibrators.
    client.Notify(
            "textDocument/didChange",
            {{"textDocument", {{"uri", kUri}, {"version", 2}}},
             {"contentChanges",
              {{{"range", {{"start", Position(1, 0)}, {"end", Position(1, 1)}}}, {"text", ""}}}}});
    const Json changed = client.Diagnostics()["diagnostics"];
    ASSERT_EQ(changed.size(), 1u) << changed;
    EXPECT_EQ(changed[0]["code"], "no-vibrators");
}

TEST(LspDiagnostics, ATwentyMegabyteDocumentIsLintedAndTheServerAnswersOn) {
    std::string text = "<vibrators>\n";
    // The bound is 20 MiB. Each vibrator has its own TYPE and is free of mistakes, so none of them
    // adds a finding.
    for (int i = 0; text.size() < (std::size_t{20} << 20); ++i) {
        text += "  <vibrator TYPE=\"T" + std::to_string(i) +
                "\" PLATFORM=\"p\"><AWAVE><Fs48><wave>0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5, 0, "
                "0.25, 0.75, 1, 0.75, 0.25, 0</wave></Fs48></AWAVE></vibrator>\n";
    }
    // The only mistake stands in the last vibrator, so the single finding shows that the text was
    // linted to its very end.
    text += "  <vibrator TYPE=\"last\" PLATFORM=\"p\" SAMPLE_RATE=\"fast\"/>\n</vibrators>\n";
    LspClient client;
    client.Initialize();
    Open(client, text);
    const Json diagnostics = client.Diagnostics(120);
    // Diagnostics() gives null when the 120 seconds pass, and indexing a constant null is an error
    // in the library, so the test must stop here.
    ASSERT_FALSE(diagnostics.is_null());
    ASSERT_EQ(diagnostics["diagnostics"].size(), 1u);
    EXPECT_EQ(diagnostics["diagnostics"][0]["code"], "no-number");
    client.Request(2, "textDocument/hover",
                   {{"textDocument", Doc()}, {"position", Position(1, 5)}});
    EXPECT_TRUE(client.Response(2, 120).contains("result"));
}

// GoogleTest makes a new fixture for each test, so each has a server process of its own with a
// freshly opened document, and a change made by one is not seen by the next. SetUp() initializes
// before it opens and also reads the first diagnostics, so the next ones a test reads belong to
// its own change.
class LspOnMistakes : public ::testing::Test {
  protected:
    void SetUp() override {
        client_.Initialize();
        Open(client_, kText);
        diagnostics_ = client_.Diagnostics()["diagnostics"];
    }

    // Takes params by value, so that it can add the document to them. Ids run from 2 upwards, and
    // Response() drops what comes before the one asked for. A result of null is returned as null,
    // which callers may expect. An error fails the check and also gives null; with no response at
    // all, value() throws on the null and ends the test.
    Json Ask(const std::string& method, Json params) {
        params["textDocument"] = Doc();
        client_.Request(++id_, method, params);
        const Json response = client_.Response(id_);
        EXPECT_TRUE(response.contains("result")) << response;
        return response.value("result", Json());
    }

    static constexpr const char* kText =
            "<vibrators>\n"
            "    <vibrator TYPE=\"A\" PLATFORM=\"p\" WEAK_VIBRATOR=\"True\" Sample_Rate=\"1\">\n"
            "        <LRA><F0>1</F0></LRA>\n"
            "        <AWAVE><Fs4B><w>1</w></Fs4B></AWAVE>\n"
            "        \n"
            "    </vibrator>\n"
            "</vibrators>\n";
    LspClient client_;
    Json diagnostics_;
    long id_ = 1;
};

TEST_F(LspOnMistakes, HoverTellsNamesAndChecks) {
    // The position picks what is described: character 38 is in the name WEAK_VIBRATOR and gives
    // the attribute, while 52 is in its value, "True", and gives the check that the value fails.
    const struct {
        long line;
        long character;
        const char* part;
    } cases[] = {
            {1, 16, "**TYPE**: The vibrator's type name"},
            {1, 38, "**WEAK_VIBRATOR**"},
            {2, 10, "**<LRA>**"},
            {3, 10, "**<AWAVE>**"},
            {1, 6, "**<vibrator>**: One vibrator"},
            {1, 52, "**flag-read-as-false** (error)"},
    };
    for (const auto& c : cases) {
        const Json result =
                Ask("textDocument/hover", {{"position", Position(c.line, c.character)}});
        ASSERT_TRUE(result.is_object()) << c.part;
        EXPECT_NE(result["contents"]["value"].get<std::string>().find(c.part), std::string::npos)
                << result;
    }
    // Blanks between elements have nothing to tell, and the answer to that is a null result, not
    // an error.
    EXPECT_TRUE(Ask("textDocument/hover", {{"position", Position(4, 3)}}).is_null());
}

// Keeps the server's order, which the tests compare. A null result has no items and gives an empty
// list.
std::vector<std::string> Labels(const Json& items) {
    std::vector<std::string> labels;
    for (const Json& item : items) labels.push_back(item["label"]);
    return labels;
}

TEST_F(LspOnMistakes, CompletionOffersTheTablesNames) {
    // Inside the vibrator's content: its sections.
    EXPECT_EQ(Labels(Ask("textDocument/completion", {{"position", Position(4, 8)}})),
              (std::vector<std::string>{"LRA", "BOUNDARY", "AWAVE"}));
    // In its start tag: the attributes it lacks, and the one under the cursor.
    const std::vector<std::string> attributes =
            Labels(Ask("textDocument/completion", {{"position", Position(1, 14)}}));
    // PLATFORM and WEAK_VIBRATOR are in the tag already and are not among the eleven; TYPE is
    // there too but is offered, because the cursor stands at its first letter.
    EXPECT_EQ(attributes.size(), 11u);
    EXPECT_EQ(attributes.front(), "TYPE");
    EXPECT_EQ(attributes.back(), "EXTERNAL_DRIVE");
    // Inside AWAVE: AWaveFreq and the slot names.
    const std::vector<std::string> slots =
            Labels(Ask("textDocument/completion", {{"position", Position(3, 15)}}));
    // Character 15 is between <AWAVE> and the slot after it, so the parent is AWAVE: one name for
    // AWaveFreq and eight slots.
    EXPECT_EQ(slots.size(), 9u);
    EXPECT_EQ(slots[0], "AWaveFreq");
    EXPECT_EQ(slots[1], "Fs48");
}

TEST_F(LspOnMistakes, CodeActionsFixWhatLintIsSureOfAndDisableAnyCheck) {
    // As an editor does, the request hands back the diagnostics that the server published, and its
    // range covers the whole vibrator, so that each finding can have its actions.
    const Json actions = Ask("textDocument/codeAction",
                             {{"range", {{"start", Position(0, 0)}, {"end", Position(6, 0)}}},
                              {"context", {{"diagnostics", diagnostics_}}}});
    std::vector<std::string> titles;
    for (const Json& action : actions) titles.push_back(action["title"]);
    const std::vector<std::string> expected = {"Change \"True\" to \"true\"",
                                               "Change 'Sample_Rate' to 'SAMPLE_RATE'",
                                               "Change 'Fs4B' to 'Fs48'"};
    // The titles are searched for one by one because the order of the actions is no part of what
    // is tested.
    for (const std::string& title : expected) {
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << actions;
    }
    for (const Json& action : actions) {
        const Json edits = action["edit"]["changes"][kUri];
        if (action["title"] == "Change 'Fs4B' to 'Fs48'") {
            // A name must be changed in both tags, or the element would no longer be closed by its
            // own end tag. The second edit starts at 31, just after the "</" at 29.
            ASSERT_EQ(edits.size(), 2u) << "the start tag and the end tag";
            EXPECT_EQ(edits[1]["range"]["start"], Position(3, 31));
        }
        if (action["title"] == "Disable flag-read-as-false for this vibrator") {
            // Start and end are the same, so this inserts and replaces nothing. It goes in after
            // the line's four blanks, and its text ends with four more, so the comment takes the
            // old indentation and the vibrator, now on the next line, keeps its own.
            EXPECT_EQ(edits,
                      Json::array({{{"range", {{"start", Position(1, 4)}, {"end", Position(1, 4)}}},
                                    {"newText",
                                     "<!-- vibdesc-lint: disable=flag-read-as-false -->\n"
                                     "    "}}}));
        }
    }
    // Each of the three fixes, plus one "Disable" for each finding: the sum leaves room for no
    // other action.
    EXPECT_EQ(titles.size(), 3u + diagnostics_.size()) << actions;
}

// The comment that "Disable" adds covers the vibrator it names, even when that one stands behind
// another on their line: there a comment would be the other's.
TEST(LspCodeActions, DisableCoversTheVibratorOnASharedLine) {
    const std::string text =
            "<vibrators><vibrator TYPE=\"A\" PLATFORM=\"p\"/><vibrator TYPE=\"B\" PLATFORM=\"p\" "
            "WEAK_VIBRATOR=\"True\"/>\n</vibrators>\n";
    LspClient client;
    client.Initialize();
    Open(client, text);
    const Json diagnostics = client.Diagnostics()["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u) << diagnostics;
    client.Request(2, "textDocument/codeAction",
                   {{"textDocument", Doc()},
                    {"range", diagnostics[0]["range"]},
                    {"context", {{"diagnostics", diagnostics}}}});
    // Stays null when no action has the title looked for, which the check after the loop turns
    // into a failure.
    Json edit;
    for (const Json& action : client.Response(2).value("result", Json::array())) {
        if (action["title"] == "Disable flag-read-as-false for this vibrator") {
            edit = action["edit"]["changes"][kUri][0];
        }
    }
    ASSERT_FALSE(edit.is_null());
    ASSERT_EQ(edit["range"]["start"], edit["range"]["end"]);
    ASSERT_EQ(edit["range"]["start"]["line"], 0);
    std::string changed = text;
    changed.insert(edit["range"]["start"]["character"].get<std::size_t>(),
                   edit["newText"].get<std::string>());
    client.Notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                             {"contentChanges", {{{"text", changed}}}}});
    // The edited text goes back to the server, so the proof is lint's own: the comment must sit
    // where it covers vibrator B for the list to be empty.
    EXPECT_EQ(client.Diagnostics()["diagnostics"], Json::array()) << changed;
}

// Full sync is what the server asks for; a change with a range is applied all the same.
TEST_F(LspOnMistakes, AChangeOfARangeIsApplied) {
    const std::size_t before = diagnostics_.size();
    client_.Notify("textDocument/didChange",
                   {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                    {"contentChanges",
                     {{{"range", {{"start", Position(1, 51)}, {"end", Position(1, 55)}}},
                       {"text", "true"}}}}});
    const Json after = client_.Diagnostics();
    EXPECT_EQ(after["version"], 2);
    // Exactly one finding fewer: the others must survive the change, which shows that the rest of
    // the text was left as it was.
    EXPECT_EQ(after["diagnostics"].size(), before - 1) << after;
    for (const Json& d : after["diagnostics"]) EXPECT_NE(d["code"], "flag-read-as-false");
}

TEST_F(LspOnMistakes, FormattingIsFmts) {
    const Json edits = Ask("textDocument/formatting", {{"options", {{"tabSize", 4}}}});
    const TempFile file(kText);
    const ToolRun fmt = RunVibdescApart({"fmt", file.path()});
    ASSERT_EQ(fmt.status, 0) << fmt.err;
    // Formatting comes back as one edit over the whole document. The text has seven lines, each
    // with a line end, so it runs from 0:0 to 7:0, the empty place after the last of them.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["newText"], fmt.out);
    EXPECT_EQ(edits[0]["range"]["start"], Position(0, 0));
    EXPECT_EQ(edits[0]["range"]["end"], Position(7, 0));
}

// The text must have LF alone: a CR LF in it would come out as CR CR LF, since only the LF is
// replaced.
std::string WithLineEnds(std::string text, const std::string& end) {
    std::string out;
    for (const char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
}

// LSP ends a line at LF, CR LF and a lone CR: the diagnostics, the code actions' edits and the
// formatting edit stand where they stand in the text with LF, and the comment that an action
// inserts ends its line as the text does.
TEST(LspPositions, LoneCrAndCrLfEndLinesAsLfDoes) {
    const std::string text =
            "<vibrators>\n"
            "  <vibrator TYPE=\"A\" PLATFORM=\"p\" WEAK_VIBRATOR=\"True\"/>\n"
            "  <vibrator TYPE=\"B\" PLATFORM=\"p\" Sample_Rate=\"1\"/>\n"
            "</vibrators>\n";
    struct Answers {
        Json diagnostics;
        Json actions;
        Json formatting;
        Json hover;
    };
    // Starts a server for each document and asks all four questions of it, so the answers for the
    // different line ends depend on nothing but the text.
    const auto ask = [](const std::string& document) {
        LspClient client;
        client.Initialize();
        Open(client, document);
        Answers answers;
        answers.diagnostics = client.Diagnostics()["diagnostics"];
        client.Request(2, "textDocument/codeAction",
                       {{"textDocument", Doc()},
                        {"range", {{"start", Position(0, 0)}, {"end", Position(4, 0)}}},
                        {"context", {{"diagnostics", answers.diagnostics}}}});
        answers.actions = client.Response(2)["result"];
        client.Request(3, "textDocument/formatting", {{"textDocument", Doc()}, {"options", {}}});
        answers.formatting = client.Response(3)["result"];
        client.Request(4, "textDocument/hover",
                       {{"textDocument", Doc()}, {"position", Position(2, 25)}});
        answers.hover = client.Response(4)["result"];
        return answers;
    };
    const Answers lf = ask(text);
    ASSERT_EQ(lf.diagnostics.size(), 2u) << lf.diagnostics;
    EXPECT_EQ(lf.diagnostics[1]["range"]["start"], Position(2, 34));
    // Two findings, each with its fix and its "Disable".
    ASSERT_EQ(lf.actions.size(), 4u) << lf.actions;
    ASSERT_EQ(lf.formatting.size(), 1u) << "fmt indents by four";
    EXPECT_EQ(lf.formatting[0]["range"]["end"], Position(4, 0));
    ASSERT_TRUE(lf.hover.is_object());
    for (const std::string end : {"\r\n", "\r"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
        const std::string document = WithLineEnds(text, end);
        const Answers other = ask(document);
        EXPECT_EQ(other.diagnostics, lf.diagnostics);
        ASSERT_EQ(other.actions.size(), lf.actions.size()) << other.actions;
        for (std::size_t i = 0; i < lf.actions.size(); ++i) {
            Json expected = lf.actions[i];
            // Only the inserted text may differ, and only where it holds a line end, as that of
            // "Disable" does. The ranges stay as they are, because a position counts lines and not
            // the bytes that end them.
            for (Json& edit : expected["edit"]["changes"][kUri]) {
                edit["newText"] = WithLineEnds(edit["newText"], end);
            }
            EXPECT_EQ(other.actions[i], expected);
        }
        ASSERT_EQ(other.formatting.size(), 1u) << other.formatting;
        EXPECT_EQ(other.formatting[0]["range"], lf.formatting[0]["range"]);
        const TempFile file(document);
        // The new text is held against fmt's output for the same bytes, not against the LF answer
        // with its ends replaced, so the test assumes nothing about how fmt writes line ends.
        EXPECT_EQ(other.formatting[0]["newText"], RunVibdescApart({"fmt", file.path()}).out);
        EXPECT_EQ(other.hover, lf.hover);
    }
}

// A character is counted in UTF-16 units: one for "é" (two bytes) and "€" (three), two for one
// beyond the Basic Multilingual Plane (four bytes, led by F0 or F4). The diagnostic after them
// stands at its unit, and a change at that unit replaces the bytes it names.
TEST(LspPositions, CharactersCountInUtf16Units) {
    const std::string text =
            "<vibrators>\n"
            "  <!-- \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf -->"
            "<vibrator TYPE=\"A\" PLATFORM=\"p\" WEAK_VIBRATOR=\"True\"/>\n"
            "</vibrators>\n";
    // "  <!-- " is 7 units, the four characters 6, " -->" 4, then 47 up to the value.
    const long value = 7 + 6 + 4 + 47;
    LspClient client;
    client.Initialize();
    Open(client, text);
    const Json opened = client.Diagnostics()["diagnostics"];
    ASSERT_EQ(opened.size(), 1u) << opened;
    EXPECT_EQ(opened[0]["code"], "flag-read-as-false");
    EXPECT_EQ(opened[0]["range"]["start"], Position(1, value));
    EXPECT_EQ(opened[0]["range"]["end"], Position(1, value + 4));
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                   {"contentChanges",
                    {{{"range", {{"start", Position(1, value)}, {"end", Position(1, value + 4)}}},
                      {"text", "true"}}}}});
    // The list is empty only if the unit was turned back into the right byte: an edit a few bytes
    // off would leave the wrong value or damage the tag.
    EXPECT_EQ(client.Diagnostics()["diagnostics"], Json::array());
}

// A position past the end of its line stands at that end, before what ends the line, however
// the line ends: text inserted there stays on the line, and a range that ends past it takes none
// of the line break.
TEST(LspPositions, APositionPastALinesEndStopsAtThatEnd) {
    const std::string text =
            "<vibrators>\n"
            "  <vibrator TYPE=\"A\" PLATFORM=\"p\" WEAK_VIBRATOR=\"True\"/>\n"
            "</vibrators>\n";
    // The first line, <vibrators>, ends at character 11, and each position past that counts as 11.
    // The insertion at 30 lands there, the range from 11 to 400 is empty and changes nothing, and
    // the one from 300 to 400 only puts a blank at the line's end.
    const struct {
        const char* name;
        Json start;
        Json end;
        std::string text;
    } changes[] = {
            {"an insertion past the end", Position(0, 30), Position(0, 30), "<!-- x -->"},
            {"a range past the end", Position(0, 11), Position(0, 400), ""},
            {"a range from past the end", Position(0, 300), Position(0, 400), " "},
    };
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (end == "\n"   ? ", LF"
                                                : end == "\r" ? ", CR"
                                                              : ", CR LF"));
            LspClient client;
            client.Initialize();
            Open(client, WithLineEnds(text, end));
            const Json before = client.Diagnostics()["diagnostics"];
            ASSERT_EQ(before.size(), 1u) << before;
            EXPECT_EQ(before[0]["range"]["start"], Position(1, 49));
            client.Notify(
                    "textDocument/didChange",
                    {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                     {"contentChanges",
                      {{{"range", {{"start", c.start}, {"end", c.end}}}, {"text", c.text}}}}});
            EXPECT_EQ(client.Diagnostics()["diagnostics"], before);
        }
    }
}

// Completion in a vibrator's content, after sections and slots written in all their forms: a
// self-closing one is closed, so the names offered are the vibrator's or AWAVE's.
TEST(LspCompletion, AfterASelfClosingElementOffersItsParentsNames) {
    // LRA is still offered after an LRA, and all nine names after an Fs48: elements that are there
    // already are not left out, unlike attributes in a start tag. A self-closing element taken for
    // an open one would offer its own content instead.
    const struct {
        const char* before;  // the text up to the cursor, inside a vibrator
        std::size_t count;
        const char* first;
    } cases[] = {
            {"<LRA/>", 3, "LRA"},
            {"<LRA />", 3, "LRA"},
            {"<LRA/><", 3, "LRA"},
            {"<BOUNDARY></BOUNDARY><LRA/>", 3, "LRA"},
            {"<AWAVE><Fs48/>", 9, "AWaveFreq"},
    };
    LspClient client;
    client.Initialize();
    long id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string line = std::string("  <vibrator TYPE=\"A\" PLATFORM=\"p\">") + c.before;
        // The line is cut off at the cursor as in typing, so some of these documents are not
        // well-formed: a lone "<", or an AWAVE that is never closed. Completion has to work from
        // the text before the cursor all the same.
        Open(client, "<vibrators>\n" + line + "\n  </vibrator>\n</vibrators>\n");
        client.Request(++id, "textDocument/completion",
                       {{"textDocument", Doc()},
                        {"position", Position(1, static_cast<long>(line.size()))}});
        const std::vector<std::string> labels = Labels(client.Response(id)["result"]);
        EXPECT_EQ(labels.size(), c.count);
        // EXPECT does not stop the test, so an empty list gets here and must not be indexed.
        EXPECT_EQ(labels.empty() ? "" : labels[0], c.first);
    }
}

// A document under a vibdesc.toml: its diagnostics and its formatting follow the file, which the
// server looks at again on every change of the document, and on the client's word that watched
// files changed.
TEST(LspConfig, DiagnosticsAndFormattingFollowTheDocumentsConfiguration) {
    const TempFolder folder;
    const std::string config =
            folder.Write("vibdesc.toml",
                         "[lint]\ndisable = [\"unknown-attribute\"]\n[lint.severity]\n"
                         "trailing-text = \"error\"\n[fmt]\nindent = 2\n");
    // The document lies one folder below the configuration, which must therefore be found from a
    // parent folder. The file itself is never written; only its path matters.
    const std::string uri = FileUri(folder.path() + "/vendor/vibrators.xml");
    const std::string text =
            "<vibrators><vibrator TYPE=\"A\" PLATFORM=\"p\" SAMPLE_RATE=\"48000Hz\" "
            "COLOR=\"red\"/></vibrators>\n";
    // Puts each finding as its check and severity, such as "trailing-text 1" for an error and
    // "trailing-text 2" for a warning, so one comparison covers both.
    const auto codes = [](const Json& params) {
        std::vector<std::string> found;
        for (const Json& d : params["diagnostics"]) {
            found.push_back(d["code"].get<std::string>() + " " +
                            std::to_string(d["severity"].get<int>()));
        }
        return found;
    };
    long version = 1;
    // Sends the same text under a higher version. Nothing in the document differs, so a different
    // answer can only come from the configuration being looked at again.
    const auto change = [&](LspClient& client) {
        client.Notify("textDocument/didChange",
                      {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                       {"contentChanges", {{{"text", text}}}}});
        return client.Diagnostics();
    };
    LspClient client;
    client.Initialize();
    Open(client, text, uri);
    const Json opened = client.Diagnostics();
    EXPECT_EQ(codes(opened), std::vector<std::string>{"trailing-text 1"});
    // Hover names the severity that the diagnostic has here.
    client.Request(
            1, "textDocument/hover",
            {{"textDocument", Doc(uri)}, {"position", opened["diagnostics"][0]["range"]["start"]}});
    const std::string hover = client.Response(1)["result"]["contents"].value("value", "");
    EXPECT_NE(hover.find("**trailing-text** (error)"), std::string::npos) << hover;
    // The same text elsewhere is linted by default.
    Open(client, text);
    // The default document is outside the folder, so both checks are on and both are warnings: the
    // settings of one open document must not reach another.
    EXPECT_EQ(codes(client.Diagnostics()),
              (std::vector<std::string>{"trailing-text 2", "unknown-attribute 2"}));
    client.Request(2, "textDocument/formatting", {{"textDocument", Doc(uri)}, {"options", {}}});
    const Json edits = client.Response(2)["result"];
    ASSERT_EQ(edits.size(), 1u) << edits;
    // The indentation of two is the configuration's. The attributes also change places, with
    // SAMPLE_RATE now before PLATFORM.
    EXPECT_EQ(edits[0]["newText"],
              std::string("<vibrators>\n  <vibrator TYPE=\"A\" SAMPLE_RATE=\"48000Hz\" "
                          "PLATFORM=\"p\" COLOR=\"red\"/>\n</vibrators>\n"));

    // Changed to the same size: seen at the next change of the document.
    folder.Write("vibdesc.toml",
                 "[lint]\ndisable = [\"trailing-text\"]\n[lint.severity]\n"
                 "unknown-attribute = \"error\"\n[fmt]\nindent = 2\n");
    // The two checks have changed places in the file, so its length is the same and a look at the
    // size alone would miss the change.
    EXPECT_EQ(codes(change(client)), std::vector<std::string>{"unknown-attribute 1"});

    // Refused: its faults, and nothing else; formatting says why it cannot be done.
    folder.Write("vibdesc.toml", "[lint]\ndisabel = [\"trailing-text\"]\n");
    const Json refused = change(client);
    // A faulty configuration yields one error under the code "config" in the document's own list.
    // The trailing text and the unknown attribute are not reported, since there are no settings to
    // judge them by.
    EXPECT_EQ(codes(refused), std::vector<std::string>{"config 1"});
    EXPECT_EQ(refused["diagnostics"][0]["message"],
              config + ":2: unknown key 'lint.disabel'; did you mean 'lint.disable'?");
    client.Request(3, "textDocument/formatting", {{"textDocument", Doc(uri)}, {"options", {}}});
    const Json failed = client.Response(3);
    EXPECT_EQ(ErrorCode(failed), -32803) << failed;
    EXPECT_EQ(failed["error"].value("message", ""),
              "vibdesc fmt: " + config +
                      ":2: unknown key 'lint.disabel'; did you mean "
                      "'lint.disable'?");

    // Told that watched files changed, the server checks every open document again.
    folder.Write("vibdesc.toml", "[lint]\nexclude = [\"vendor\"]\n");
    // Type 2 is LSP's "changed". No document is edited this time, so this notification alone has
    // to set off the new check.
    client.Notify("workspace/didChangeWatchedFiles",
                  {{"changes", {{{"uri", FileUri(config)}, {"type", 2}}}}});
    std::map<std::string, std::vector<std::string>> published;
    // Two documents are open, so two lists come; they are gathered by URI because their order is
    // not fixed. The excluded folder holds the first document, whose list becomes empty, while the
    // other keeps its two warnings.
    for (int i = 0; i < 2; ++i) {
        const Json params = client.Diagnostics();
        published[params["uri"]] = codes(params);
    }
    EXPECT_EQ(published[uri], std::vector<std::string>{});
    EXPECT_EQ(published[kUri],
              (std::vector<std::string>{"trailing-text 2", "unknown-attribute 2"}));
    client.Request(4, "shutdown");
    // Waits until "shutdown" has been answered before "exit" is sent, so that the server ends with
    // 0.
    client.Response(4);
    client.Notify("exit");
    EXPECT_EQ(client.Wait(), 0);
}

}  // namespace
}  // namespace vibdesc_test
