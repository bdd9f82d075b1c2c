// vibdesc dump run as a user runs it: its output, its log lines and its exit status.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "dump/record_format.h"
#include "run_tool.h"

namespace vibdesc_test {
namespace {

using nlohmann::ordered_json;

// A relative path, which the tool prints back as given and the tests compare with its output. It
// has to resolve from the folder the tool runs in.
constexpr char kExample[] = "examples/vibrators.xml";

// Wraps vibrator elements in a declaration and a root element. An empty argument still gives a
// well-formed document, one without any vibrator.
std::string Root(const std::string& vibrators) {
    return "<?xml version=\"1.0\"?>\n<vibrators>\n" + vibrators + "\n</vibrators>\n";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Parsed without exceptions: a text that is not JSON fails the test and gives null.
ordered_json ParseJson(const std::string& text) {
    ordered_json json = ordered_json::parse(text, nullptr, false);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; the caller
    // carries on with the discarded result, and the printed text shows what was wrong.
    EXPECT_FALSE(json.is_discarded()) << "not valid JSON:\n" << text;
    return json;
}

// Member order counts: ordered_json compares objects key by key in order. A mismatch lists the
// fields that differ as JSON pointers.
TEST(Dump, ExampleGivesEveryFieldOfTheFixture) {
    const ToolRun run = RunVibdesc({"dump", kExample});
    ASSERT_EQ(run.status, 0) << run.err;
    const ordered_json actual = ParseJson(run.out);
    const ordered_json expected = ParseJson(ReadFile(VIBDESC_TEST_DATA_DIR "/vibrators.json"));
    // Checks the fixture itself, so that an empty array there could not pass by matching an empty
    // output.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(actual, expected) << "differing fields: " << ordered_json::diff(actual, expected);
}

TEST(Dump, RecordsOfSeveralFilesFollowInOrder) {
    const TempFile one(Root(R"(<v TYPE="ONE" PLATFORM="p"/><v TYPE="TWO" PLATFORM="p"/>)"));
    const ToolRun run = RunVibdesc({"dump", one.path(), kExample});
    ASSERT_EQ(run.status, 0) << run.err;
    const ordered_json json = ParseJson(run.out);
    // Fatal, because the loop below indexes four records: two from the temporary file, then the
    // two of the example.
    ASSERT_EQ(json.size(), 4u);
    const char* types[] = {"ONE", "TWO", "LRA_MAIN", "ERM_AUX"};
    // The file is repeated for each of its records, since every record carries the name it came
    // from.
    const std::string files[] = {one.path(), one.path(), kExample, kExample};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(json[i]["type"], types[i]);
        EXPECT_EQ(json[i]["file"], files[i]);
    }
}

// The inputs sit at the edges of float: 1e39 lies beyond the largest value of about 3.4e38 and
// reads as infinity, 1e-45 reads as the smallest positive value, and 16777217 is 2^24 + 1, which a
// float cannot hold and which rounds to 16777216.
TEST(Dump, FloatsAreShortestAndNonFiniteOnesAreStrings) {
    const TempFile file(Root(R"(<v TYPE="T" PLATFORM="p">
        <LRA><A>0.1</A><B>1e39</B><C>-1e39</C><D>nan</D><E>1e-45</E></LRA>
        <BOUNDARY><L>0.3, 1e39, 16777217</L></BOUNDARY></v>)"));
    const ToolRun run = RunVibdesc({"dump", file.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Searched in the raw text, because parsing would hide how the number was spelled. The comma
    // after 0.1 matters: a longer spelling such as 0.10000000149 would not match.
    EXPECT_TRUE(Contains(run.out, R"("A": 0.1,)")) << run.out;
    EXPECT_TRUE(Contains(run.out, R"("E": 1e-45)")) << run.out;
    EXPECT_TRUE(Contains(run.out, R"("L": [0.3, "inf", 16777216])")) << run.out;
    const ordered_json lra = ParseJson(run.out)[0]["lraParas"];
    EXPECT_EQ(lra["B"], "inf");
    EXPECT_EQ(lra["C"], "-inf");
    EXPECT_EQ(lra["D"], "nan");
}

// A root without vibrators is read to its end, so the status is 0 and the output is still a
// complete JSON array.
TEST(Dump, NoRecordsGiveAnEmptyArray) {
    const TempFile empty(Root(""));
    const ToolRun run = RunVibdesc({"dump", empty.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ParseJson(run.out), ordered_json::array());
}

// One run of the tool: its arguments, the status it must end with and a text its stderr must hold.
struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // An empty string is found in any text, so the cases that leave it empty put no condition on
    // stderr.
    std::string err;  // a part of stderr
};

TEST(Dump, ExitStatusAndMessageNameTheTrouble) {
    const TempFile malformed("<vibrators><v TYPE=\"T\"></vibrators>");
    // The second element lacks TYPE, so the reading stops there and the third, though it has a
    // TYPE, is never reached.
    const TempFile stopped(Root(R"(<v TYPE="T" PLATFORM="p"/><v PLATFORM="p"/><v TYPE="U"/>)"));
    const TempFile good(Root(R"(<v TYPE="T" PLATFORM="p"/>)"));
    // Where files differ in their outcome the worst one counts: the missing file between two good
    // ones gives 2, although the file after it is read to its end. Silencing the log hides the
    // library's lines but neither the tool's own message nor the status.
    const StatusCase cases[] = {
            {"read to the end", {"dump", good.path()}, 0, ""},
            {"missing file", {"dump", "no/such.xml"}, 2, "vibdesc dump: no/such.xml: no such file"},
            {"not well-formed",
             {"dump", malformed.path()},
             1,
             malformed.path() + ": not a well-formed XML document"},
            {"stopped at an element without TYPE",
             {"dump", stopped.path()},
             1,
             "element without \"TYPE\"; the elements after it were not read"},
            {"stopped, with the log silenced",
             {"dump", "--log-level", "none", stopped.path()},
             1,
             "element without \"TYPE\""},
            {"one missing file among good ones",
             {"dump", good.path(), "gone.xml", kExample},
             2,
             "gone.xml: no such file"},
            {"no file", {"dump"}, 2, "FILE is required"},
            {"unknown option", {"dump", "--colour", kExample}, 2, "--colour"},
            {"unknown format", {"dump", "--format", "yaml", kExample}, 2, "yaml"},
            {"unknown log level", {"dump", "--log-level", "debug", kExample}, 2, "debug"},
            {"help", {"dump", "--help"}, 0, ""},
    };
    for (const StatusCase& c : cases) {
        // Puts the case's name into a failure's output, which would otherwise show only the shared
        // lines of the loop.
        SCOPED_TRACE(c.name);
        const ToolRun run = RunVibdesc(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
}

// "-" is standard input, named "<stdin>", and can be named only once.
TEST(Dump, DashReadsStandardInput) {
    const TempFile good(Root(R"(<v TYPE="T" PLATFORM="p"/>)"));
    // The last argument names the file that the tool gets as its standard input.
    const ToolRun run = RunVibdesc({"dump", "-"}, "", good.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const ordered_json json = ParseJson(run.out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["file"], "<stdin>");
    EXPECT_EQ(json[0]["type"], "T");
    // The root is never closed, so the message about it must carry the same "<stdin>" name as the
    // records do.
    const TempFile malformed("<vibrators>");
    const ToolRun bad = RunVibdesc({"dump", "-"}, "", malformed.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Contains(bad.err, "vibdesc dump: <stdin>: not a well-formed")) << bad.err;
    // Naming "-" twice is wrong usage, hence 2 and not the 1 of a file that fails to parse.
    EXPECT_EQ(RunVibdesc({"dump", "-", "-"}, "", good.path()).status, 2);
}

TEST(Dump, RecordsBeforeTheStopAreStillPrinted) {
    const TempFile stopped(Root(R"(<v TYPE="T" PLATFORM="p"/><v PLATFORM="p"/><v TYPE="U"/>)"));
    const ToolRun run = RunVibdesc({"dump", stopped.path()});
    EXPECT_EQ(run.status, 1);
    // Parsing also proves that the array is closed after the stop. It holds only T: the element
    // without TYPE gives no record, and U comes after it.
    const ordered_json json = ParseJson(run.out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["type"], "T");
}

TEST(Dump, HelpGoesToStdout) {
    const ToolRun run = RunVibdesc({"dump", "--help"});
    EXPECT_TRUE(Contains(run.out, "--format")) << run.out;
    EXPECT_TRUE(Contains(run.out, "--log-level")) << run.out;
}

// The library's lines show when they carry news: a problem, or everything at --log-level info.
// The loader's progress line for every file, at error priority, is no problem.
TEST(Dump, LogLevelChoosesTheLibraryLinesShown) {
    const std::string progress = "KelVibratorDescParser: error: ParseSingleVibratorDesc parse:";
    const std::string value = "KelVibratorDescParser: info: ParsePerVibrator : mType = LRA_MAIN";
    // The default and an explicit "error" expect the same, and the progress line shows only with
    // "info", despite the error priority it is logged at.
    const struct {
        std::vector<std::string> options;
        bool errors;
        bool infos;
    } cases[] = {
            {{}, false, false},
            {{"--log-level", "error"}, false, false},
            {{"--log-level", "info"}, true, true},
            {{"--log-level", "none"}, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"dump"};
        // The options go between the command and the file: {"dump", "--log-level", "info",
        // kExample}. That makes args[2] the level below; without options there are just two
        // arguments and the trace says "default".
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(kExample);
        const ToolRun run = RunVibdesc(args);
        SCOPED_TRACE(args.size() > 2 ? args[2] : "default");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(Contains(run.err, progress + kExample), c.errors) << run.err;
        EXPECT_EQ(Contains(run.err, value), c.infos) << run.err;
        // The log never mixes into the records.
        EXPECT_FALSE(Contains(run.out, "KelVibratorDescParser"));
        // Stricter than the two searches above: without options a clean read must leave stderr
        // empty, whatever a line might say.
        if (c.options.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(Dump, LibraryProblemsShowByDefaultWithStandardInputsName) {
    // The Fs8 element has no content, which the library logs as a problem without stopping, so the
    // status stays 0.
    const TempFile empty(Root(R"(<v TYPE="T" PLATFORM="p"><AWAVE><Fs8/></AWAVE></v>)"));
    const ToolRun run = RunVibdesc({"dump", "-"}, "", empty.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Compares the whole of stderr, which proves that the progress line is held back while the
    // problem is shown.
    EXPECT_EQ(run.err, "KelVibratorDescParser: error: No content when parsing Awave\n");
    const ToolRun info = RunVibdesc({"dump", "--log-level", "info", "-"}, "", empty.path());
    EXPECT_TRUE(Contains(info.err, "ParseSingleVibratorDesc parse:<stdin>\n")) << info.err;
    // The log must name standard input as the user does, not by a path under /proc/.
    EXPECT_FALSE(Contains(info.err, "/proc/")) << info.err;
}

TEST(Dump, TextSummarisesEachVibrator) {
    const ToolRun run = RunVibdesc({"dump", "--format", "text", "--log-level", "none", kExample});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each entry is searched on its own, so their order is not checked. Wave 3 shows the wrapping:
    // up to -0.154 the line takes 10 columns of indent and 84 of numbers, 94 in all, and "
    // -0.197," would bring it to 102, past the limit of 100.
    for (const char* line : {
                 "2 vibrators\n",
                 "  vibrator 1: LRA_MAIN\n",
                 "    sample rates   48000 Hz (min 8000, max 48000)\n",
                 "    LRA            BEMF_GAIN=0.35 F0=170 Q_FACTOR=12.5 RDC=8.2 VMAX_RMS=2.8\n",
                 "    boundary       AMP_LIMIT: 1, 0.95, 0.9, 0.8, 0.7\n",
                 "      slot 0 (Fs48/DefaultStrength): 3 waves, lengths 9, 5, 20.5\n",
                 "  vibrator 2: ERM_AUX\n",
                 "    flags          slice play no, weak yes, external drive yes, on-haptic off\n",
                 "        wave 1: 9 samples, digest 031f4322\n"
                 "          0, 0.528, 0.619, 0.363, 0, -0.249, -0.292, -0.171, 0\n",
                 "        wave 3: 21 samples, digest 5418877a\n"
                 "          0, 0.512, 0.655, 0.419, 0, -0.343, -0.439, -0.281, 0, 0.23, 0.294, "
                 "0.188, 0, -0.154,\n"
                 "          -0.197, -0.126, 0, 0.103, 0.132, 0.085, 0\n",
         }) {
        EXPECT_TRUE(Contains(run.out, line)) << "missing: " << line << "in:\n" << run.out;
    }
    // One file's summary names no file (git's textconv hands over a temporary copy); several
    // files' do. What could not be read stands in the summary too, not only on stderr.
    EXPECT_EQ(run.out.rfind("2 vibrators\n", 0), 0U) << run.out;
    const TempFile broken("<vibrators><v TYPE=\"T\"></vibrators>");
    const TempFile stopped("<vibrators><v TYPE=\"KEPT\"/><v/></vibrators>");
    const ToolRun several = RunVibdesc({"dump", "--format", "text", "--log-level", "none",
                                        broken.path(), stopped.path(), kExample});
    // Neither trouble is an unreadable file, so the status is 1 and not 2, and the good file at
    // the end does not lower it.
    EXPECT_EQ(several.status, 1);
    for (const std::string& line : {
                 // Ends at the line number, leaving the rest of the parser's message open.
                 broken.path() + ": not read: not a well-formed XML document (line 1: ",
                 stopped.path() + ": 1 vibrator\n  vibrator 1: KEPT\n",
                 std::string("  reading stopped at a vibrator element without \"TYPE\"; the "
                             "elements after it were not read\n") +
                         kExample + ": 2 vibrators\n",
         }) {
        EXPECT_TRUE(Contains(several.out, line)) << "missing: " << line << "in:\n" << several.out;
    }
}

// A digest changes with every sample and with their count, and is the same for the same values.
TEST(DumpFormat, SamplesDigestFollowsEverySample) {
    const std::vector<float> wave = {0, 0.68f, -0.5f, 1};
    const std::string digest = vibdesc::SamplesDigest(wave);
    EXPECT_EQ(digest.size(), 8U);
    EXPECT_EQ(vibdesc::SamplesDigest({0, 0.68f, -0.5f, 1}), digest);
    // In turn: the last sample removed, a zero added, one value changed, two samples swapped, and
    // no samples at all. The zero shows that the count matters, the swap that the order does.
    for (const std::vector<float>& other : std::vector<std::vector<float>>{{0, 0.68f, -0.5f},
                                                                           {0, 0.68f, -0.5f, 1, 0},
                                                                           {0, 0.69f, -0.5f, 1},
                                                                           {0.68f, 0, -0.5f, 1},
                                                                           {}}) {
        EXPECT_NE(vibdesc::SamplesDigest(other), digest);
    }
}

}  // namespace
}  // namespace vibdesc_test
