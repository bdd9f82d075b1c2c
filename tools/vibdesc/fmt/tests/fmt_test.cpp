// vibdesc fmt's layout, called directly: the layout of each kind of node, the elements it keeps as
// written, and its promise over every description file of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fmt/format_file.h"
#include "fmt/same_reading.h"
#include "fmt_check.h"
#include "interrupted_calls.h"
#include "lint/checks.h"

namespace vibdesc {
namespace {

using vibdesc_test::InterruptCalls;
using vibdesc_test::Interrupted;

Formatted FormatText(const std::string& text) {
    ParsedFile parsed;
    std::string ioError;
    EXPECT_TRUE(ParseDescriptionText(text, "test.xml", parsed, ioError)) << ioError;
    return FormatFile(parsed);
}

std::string Check(const std::string& text) {
    return kel_fuzz::CheckFormatFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct LayoutCase {
    const char* name;
    const char* input;
    const char* expected;
};

TEST(FmtLayout, LaysOutEachKindOfNode) {
    const LayoutCase cases[] = {
            {"indentation and the table's attribute order, TYPE first",
             "<r><v PLATFORM=\"p\"  DESC_VER = '2' X=\"1\" TYPE=\"A\"><LRA><F0> 170 </F0>"
             "</LRA></v></r>",
             "<r>\n    <v TYPE=\"A\" PLATFORM=\"p\" DESC_VER='2' X=\"1\">\n        <LRA>\n"
             "            <F0>170</F0>\n        </LRA>\n    </v>\n</r>\n"},
            {"one attribute per line past the width, aligned under the first",
             "<r><v TYPE=\"A_LONG_TYPE_NAME\" HAP_DEV=\"/dev/haptics_device_0\" "
             "LED_DEV=\"vibrator_led\" PLATFORM=\"platform\"/></r>",
             "<r>\n    <v TYPE=\"A_LONG_TYPE_NAME\"\n       LED_DEV=\"vibrator_led\"\n"
             "       HAP_DEV=\"/dev/haptics_device_0\"\n       PLATFORM=\"platform\"/>\n</r>\n"},
            {"number lists with one separator style, spellings kept",
             "<r><v TYPE=\"A\"><BOUNDARY><B>1.0,\n  -2e3 ,0x1p3,+.5</B></BOUNDARY>"
             "<AWAVE><AWaveFreq>150,170</AWaveFreq></AWAVE></v></r>",
             "<r>\n    <v TYPE=\"A\">\n        <BOUNDARY>\n            <B>1.0, -2e3, 0x1p3, "
             "+.5</B>\n"
             "        </BOUNDARY>\n        <AWAVE>\n            <AWaveFreq>150, 170</AWaveFreq>\n"
             "        </AWAVE>\n    </v>\n</r>\n"},
            {"declaration, document type, comments and one blank line kept; other attributes in "
             "their order",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE r [<!ENTITY e \"1\">]>\n"
             "<!-- head -->\n\n<r b=\"1\" a=\"2\">   <!-- one -->\n\n\n\n<v TYPE=\"A\"/>"
             "<?pi data?><v TYPE=\"B\"></v></r>\n<!-- tail -->\n\n",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"1\">]>\n"
             "<!-- head -->\n<r b=\"1\" a=\"2\">\n    <!-- one -->\n\n    <v TYPE=\"A\"/>\n"
             "    <?pi data?>\n    <v TYPE=\"B\"/>\n</r>\n<!-- tail -->\n"},
            {"unread text as written", "<r><v TYPE=\"A\"><NOTE>  free  text </NOTE></v></r>",
             "<r>\n    <v TYPE=\"A\">\n        <NOTE>  free  text </NOTE>\n    </v>\n</r>\n"},
            {"a CR alone is the line break it reads as, so that a layout's layout is the same",
             "<r><!-- a\r\r\nb --><v TYPE=\"A\"><NOTE>x\r\r\ny</NOTE></v></r>",
             "<r>\n    <!-- a\n\nb -->\n    <v TYPE=\"A\">\n        <NOTE>x\n\ny</NOTE>\n"
             "    </v>\n</r>\n"},
            {"numbers laid out as read, though the parser drops the blanks before a CR that open "
             "them",
             "<r><v TYPE=\"A\"><LRA><F0> \r\n170</F0></LRA><BOUNDARY><B> \r\n1,2</B>"
             "<C>\t\r3,\r\n 4</C></BOUNDARY></v></r>",
             "<r>\n    <v TYPE=\"A\">\n        <LRA>\n            <F0>170</F0>\n        </LRA>\n"
             "        <BOUNDARY>\n            <B>1, 2</B>\n            <C>3, 4</C>\n"
             "        </BOUNDARY>\n    </v>\n</r>\n"},
            {"processing instructions whose data holds \"<?\", among vibrators and in one",
             "<r><?pi <?><v TYPE=\"A\"><?pi <?pi ?><?pi a\r\nb?></v><?pi?></r>",
             "<r>\n    <?pi <?>\n    <v TYPE=\"A\">\n        <?pi <?pi ?>\n        <?pi a\nb?>\n"
             "    </v>\n    <?pi?>\n</r>\n"},
    };
    for (const LayoutCase& c : cases) {
        const Formatted formatted = FormatText(c.input);
        ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << c.name << ": " << formatted.why;
        EXPECT_EQ(formatted.layout.text, c.expected) << c.name;
        EXPECT_TRUE(formatted.layout.kept.empty()) << c.name;
        EXPECT_EQ(Check(c.input), "") << c.name;
    }
}

// What lint reads from a text: each diagnostic's check and vibrator element, in order.
std::vector<std::pair<std::string, int>> LintReading(const std::string& text) {
    ParsedFile parsed;
    std::string ioError;
    EXPECT_TRUE(ParseDescriptionText(text, "test.xml", parsed, ioError)) << ioError;
    std::vector<std::pair<std::string, int>> reading;
    for (const Diagnostic& d : LintParsedFile(parsed)) reading.emplace_back(d.check, d.vibrator);
    return reading;
}

// lint reads a vibdesc-lint comment behind an element, on the line where it ends and with no
// element after it on its line, as that element's, and any other as the next element's: the
// layout keeps each comment where it covers the same element.
TEST(FmtLayout, KeepsEachCommentWhereItCoversTheSameElement) {
    const LayoutCase cases[] = {
            {"behind an element on its line",
             "<r><v TYPE=\"A\" X=\"1\"/>  <!-- vibdesc-lint: disable=unknown-attribute -->\n"
             "<v TYPE=\"B\" X=\"1\"/></r>",
             "<r>\n    <v TYPE=\"A\" X=\"1\"/> <!-- vibdesc-lint: disable=unknown-attribute -->\n"
             "    <v TYPE=\"B\" X=\"1\"/>\n</r>\n"},
            {"behind a comment behind the last element",
             "<r>\n<v TYPE=\"A\" X=\"1\"/><!-- why --> <!-- vibdesc-lint: "
             "disable=unknown-attribute "
             "--></r>",
             "<r>\n    <v TYPE=\"A\" X=\"1\"/> <!-- why --> <!-- vibdesc-lint: "
             "disable=unknown-attribute -->\n</r>\n"},
            {"between two elements on one line, the next one's",
             "<r><v TYPE=\"A\" X=\"1\"/> <!-- vibdesc-lint: disable=unknown-attribute --> "
             "<v TYPE=\"B\" X=\"1\"/></r>",
             "<r>\n    <v TYPE=\"A\" X=\"1\"/>\n    <!-- vibdesc-lint: disable=unknown-attribute "
             "-->\n    <v TYPE=\"B\" X=\"1\"/>\n</r>\n"},
            {"behind a section", "<r><v TYPE=\"A\"><LRA><F0>1</F0></LRA> <!-- tuned -->\n</v></r>",
             "<r>\n    <v TYPE=\"A\">\n        <LRA>\n            <F0>1</F0>\n        </LRA> "
             "<!-- tuned -->\n    </v>\n</r>\n"},
    };
    for (const LayoutCase& c : cases) {
        const Formatted formatted = FormatText(c.input);
        ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << c.name << ": " << formatted.why;
        EXPECT_EQ(formatted.layout.text, c.expected) << c.name;
        EXPECT_EQ(LintReading(formatted.layout.text), LintReading(c.input)) << c.name;
        EXPECT_EQ(FormatText(formatted.layout.text).layout.text, formatted.layout.text) << c.name;
        EXPECT_EQ(Check(c.input), "") << c.name;
    }
}

// The layout is UTF-8, with parts copied from the file: a file that libxml2 converts is kept whole,
// though lint now knows where its elements are.
TEST(FmtLayout, KeepsAFileInAnotherEncodingWhole) {
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><v TYPE=\"A\"/>"
                                    "</r>")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string latin1 =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><v TYPE=\"\xe9\"/></r>";
    for (const std::string& input : {utf16, latin1}) {
        const Formatted formatted = FormatText(input);
        ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
        EXPECT_EQ(formatted.layout.text, input);
        ASSERT_EQ(formatted.layout.kept.size(), 1u);
        EXPECT_NE(formatted.layout.kept[0].why.find("UTF-8"), std::string::npos)
                << formatted.layout.kept[0].why;
    }
}

TEST(FmtLayout, LongListsFillTheWidth) {
    std::string numbers;
    for (int i = 0; i < 60; ++i) numbers += (i == 0 ? "" : ",") + std::to_string(i * 1000);
    const std::string input = "<r><v TYPE=\"A\"><AWAVE><Fs48><w LENGTH=\"3\">" + numbers +
                              "</w></Fs48></AWAVE></v></r>";
    const Formatted formatted = FormatText(input);
    ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
    std::istringstream lines(formatted.layout.text);
    std::string line;
    std::size_t listLines = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), kFmtWidth) << line;
        if (line.find("000") != std::string::npos) {
            ++listLines;
            // Continuation lines stand under the first number.
            if (line.find("<w") == std::string::npos) {
                EXPECT_EQ(line.find_first_not_of(' '), 30u) << line;
            }
        }
    }
    EXPECT_GE(listLines, 3u);
    EXPECT_EQ(Check(input), "");
}

// A list that fits stays on its tag's line up to the last column, also where the start tag ends
// past the middle of the line and a list one column longer goes one step in on the next line.
TEST(FmtLayout, AListThatEndsAtTheWidthStaysOnItsTagsLine) {
    const std::string numbers = "1000,2000,3000,4000,5000";  // laid out, 28 columns
    for (const std::size_t over : {0, 1}) {
        // Sixteen columns of indentation, then a start tag ending at column 68 (69 when over).
        const std::string tag = "<w NOTE=\"" + std::string(41 + over, 'a') + "\">";
        const std::string input =
                "<r><v TYPE=\"A\"><AWAVE><Fs48>" + tag + numbers + "</w></Fs48></AWAVE></v></r>";
        const Formatted formatted = FormatText(input);
        ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
        const std::string oneLine =
                std::string(16, ' ') + tag + "1000, 2000, 3000, 4000, 5000</w>\n";
        const std::string wrapped = std::string(16, ' ') + tag + "\n" + std::string(20, ' ') +
                                    "1000, 2000, 3000, 4000, 5000\n" + std::string(16, ' ') +
                                    "</w>\n";
        if (over == 0) {
            EXPECT_EQ(oneLine.size(), kFmtWidth + 1);
            EXPECT_NE(formatted.layout.text.find(oneLine), std::string::npos)
                    << formatted.layout.text;
        } else {
            EXPECT_NE(formatted.layout.text.find(wrapped), std::string::npos)
                    << formatted.layout.text;
        }
        EXPECT_EQ(Check(input), "");
    }
}

struct KeptCase {
    const char* name;
    const char* section;  // the element's parent inside the vibrator, or ""
    const char* element;  // as written, and so as laid out
    const char* why;      // a word of the reason
};

TEST(FmtLayout, KeepsElementsWhoseReadingDependsOnTheirLayout) {
    const KeptCase cases[] = {
            {"text straight inside a section", "", "<LRA>5 <F0>170</F0></LRA>", "text stands"},
            {"a blank-only text that is read", "AWAVE", "<Fs48>  </Fs48>", "blank text"},
            {"a comment read as a wave", "AWAVE", "<Fs24><!-- 1,2 -->  <w>1</w></Fs24>", "comment"},
            {"a comment read as an LRA entry", "", "<LRA><!-- 3 --><F0>1</F0></LRA>", "comment"},
            {"blanks as separators", "BOUNDARY", "<B>1 2  3</B>", "one comma"},
            {"a semicolon", "BOUNDARY", "<B>1;2</B>", "one comma"},
            {"an empty field", "BOUNDARY", "<B>1,,2</B>", "one comma"},
            {"xml:space", "", "<LRA xml:space=\"preserve\"> <F0>1</F0> </LRA>", "preserve"},
            {"an entity reference", "AWAVE", "<AWaveFreq>1,&e;</AWaveFreq>", "entity"},
            {"nested number text", "LRA", "<F0><x>1</x>2</F0>", "markup"},
            // Copied with its CRs: with "5\n" for "5\r", the blank text after <C> would go
            // unread.
            {"text and CRs", "", "<BOUNDARY><B>1</B>5\r<C>2</C>\r\n<D>3</D></BOUNDARY>",
             "text stands"},
            {"a number list opening with blanks and a CR", "BOUNDARY", "<B> \r\n1 2</B>",
             "one comma"},
            {"a trailing comma", "BOUNDARY", "<B>1,</B>", "one comma"},
    };
    for (const KeptCase& c : cases) {
        const std::string section = c.section;
        const std::string open = section.empty() ? "" : "<" + section + ">";
        const std::string close = section.empty() ? "" : "</" + section + ">";
        const std::string input = "<!DOCTYPE r [<!ENTITY e \"2\">]><r><v TYPE=\"A\">" + open +
                                  c.element + close + "</v></r>";
        const Formatted formatted = FormatText(input);
        ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << c.name << ": " << formatted.why;
        const std::string& text = formatted.layout.text;
        const std::string indent(section.empty() ? 8 : 12, ' ');
        EXPECT_NE(text.find("\n" + indent + c.element + "\n"), std::string::npos) << c.name << ":\n"
                                                                                  << text;
        ASSERT_EQ(formatted.layout.kept.size(), 1u) << c.name;
        EXPECT_NE(formatted.layout.kept[0].why.find(c.why), std::string::npos)
                << c.name << ": " << formatted.layout.kept[0].why;
        EXPECT_EQ(formatted.layout.kept[0].where.line, 1) << c.name;
        EXPECT_EQ(Check(input), "") << c.name;
    }
}

// libxml2 2.9 reads a run of blanks that its input buffer ends in as text, an LRA entry here:
// the layout sees what the library reads, and keeps the element rather than lay out a file that
// reads otherwise.
TEST(FmtLayout, KeepsTheBlanksTheLibraryReadsWhereItsInputBufferEnds) {
    const std::string input = "<r><v TYPE=\"A\"><LRA><F0>1</F0>" + std::string(9000, ' ') +
                              "<F1>2</F1></LRA></v></r>";
    MemoryText memory;
    Reading reading;
    ASSERT_TRUE(ReadText(memory, input, reading));
    ASSERT_EQ(reading.records.size(), 1u);
    const bool entry = reading.records[0].mLraParas.count("text") == 1;
    const Formatted formatted = FormatText(input);
    ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
    EXPECT_EQ(formatted.layout.kept.size(), entry ? 1u : 0u);
    EXPECT_EQ(Check(input), "");
}

TEST(FmtLayout, RefusesWhatTheLibraryDoesNotReadToItsEnd) {
    const struct {
        std::string input;
        const char* why;
    } cases[] = {
            {"<r><v TYPE=\"A\"></r>", "not a well-formed"},
            {"<r><v TYPE=\"A\"/><v/><v TYPE=\"B\"/></r>", "without \"TYPE\""},
            // Its own layout, which fmt does not read a second time.
            {"<r>\n    <v TYPE=\"A\"/>\n    <v/>\n    <v TYPE=\"B\"/>\n</r>\n", "without \"TYPE\""},
            // Its own layout, whose tree is whole under libxml2 2.9, which parses up to the NUL,
            // but whose bytes the library refuses: only the library's reading tells. (The newest
            // libxml2 refuses the NUL itself.) Either way it is refused, for one reason or the
            // other.
            {std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<vibrators>\n"
                         "    <v TYPE=\"a\" PLATFORM=\"p\"/>\n</vibrators>\n") +
                     '\0' + "<x/>",
             ""},
            {"", "not a well-formed"},
            {"plain text", "not a well-formed"},
    };
    for (const auto& c : cases) {
        const Formatted formatted = FormatText(c.input);
        EXPECT_EQ(formatted.outcome, FmtOutcome::kRefused) << c.input;
        EXPECT_NE(formatted.why.find(c.why), std::string::npos) << c.input << ": " << formatted.why;
        EXPECT_EQ(Check(c.input), "") << c.input;
    }
}

// fmt's texts go into a memory file for lint and the library to read: a signal without
// SA_RESTART that fails a write or read of it with EINTR changes nothing.
TEST(FmtLayout, TextsInMemoryAreWrittenAndReadAgainAfterEintr) {
    const std::string text = "<r><v PLATFORM=\"p\" TYPE=\"A\"><LRA><F0>1</F0></LRA></v></r>";
    const Formatted expected = FormatText(text);
    ASSERT_EQ(expected.outcome, FmtOutcome::kFormatted) << expected.why;
    Formatted formatted;
    Interrupted interrupted;
    {
        const InterruptCalls interrupt({"/memfd:vibdesc-text (deleted)"});
        formatted = FormatText(text);
        interrupted = interrupt.interrupted();
    }
    EXPECT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
    EXPECT_EQ(formatted.layout.text, expected.layout.text);
    // The text for lint, and the text and its layout for the library.
    EXPECT_EQ(interrupted.write, 3);
    EXPECT_GE(interrupted.read, 2);
}

// The comparison the promise rests on tells apart what reads differently, and nothing else.
TEST(FmtPromise, ReadingsDifferExactlyWhereTheLibraryReadsDifferently) {
    const struct {
        const char* a;
        const char* b;
        const char* difference;  // "" for the same reading
    } cases[] = {
            {"<r><v TYPE=\"A\"/></r>", "<r>\n  <v  TYPE='A' />\n</r>\n", ""},
            {"<r><v TYPE=\"A\"><LRA><F>1.0</F></LRA></v></r>",
             "<r><v TYPE=\"A\"><LRA><F>1.00000001</F></LRA></v></r>", ""},
            {"<r><v TYPE=\"A\"><LRA><F>1</F></LRA></v></r>",
             "<r><v TYPE=\"A\"><LRA><F>2</F></LRA></v></r>", "LRA parameters"},
            {"<r><v TYPE=\"A\"><LRA><F>0</F></LRA></v></r>",
             "<r><v TYPE=\"A\"><LRA><F>-0</F></LRA></v></r>", "LRA parameters"},
            {"<r><v TYPE=\"A\" PLATFORM=\"INVALID\"/></r>", "<r><v TYPE=\"A\"/></r>", "log line"},
            {"<r><v TYPE=\"A\"><AWAVE><Fs48/></AWAVE></v></r>",
             "<r><v TYPE=\"A\"><AWAVE><Fs24/></AWAVE></v></r>", ""},
            {"<r><v TYPE=\"A\"><AWAVE><Fs48><w>1</w></Fs48></AWAVE></v></r>",
             "<r><v TYPE=\"A\"><AWAVE><Fs48>2<w>1</w></Fs48></AWAVE></v></r>", "wave"},
            {"<r><v TYPE=\"A\"/></r>", "<r><v TYPE=\"A\"/><v/></r>", "status"},
    };
    MemoryText memory;
    for (const auto& c : cases) {
        Reading a;
        Reading b;
        ASSERT_TRUE(ReadText(memory, c.a, a));
        ASSERT_TRUE(ReadText(memory, c.b, b));
        const std::string difference = ReadingDifference(a, b);
        if (std::string(c.difference).empty()) {
            EXPECT_EQ(difference, "") << c.a << " / " << c.b;
        } else {
            EXPECT_NE(difference.find(c.difference), std::string::npos)
                    << c.a << " / " << c.b << ": " << difference;
        }
    }
    // The loader's progress line names the path it reads, and nothing else tells these two
    // readings of one text apart.
    const std::string text = "<r><v TYPE=\"A\"/></r>";
    MemoryText other;
    Reading a;
    Reading b;
    ASSERT_TRUE(ReadText(memory, text, a));
    ASSERT_TRUE(ReadText(other, text, b));
    EXPECT_EQ(ReadingDifference(a, b).rfind("log line 1 (", 0), 0u) << ReadingDifference(a, b);
}

// Every description file of the tree: the examples, the fixtures of every test, the fuzz seeds
// and the inputs that once failed a fuzz target.
std::vector<std::filesystem::path> TreeFiles() {
    namespace fs = std::filesystem;
    // The tool's fixtures stand in each command's tests/data/.
    const char* folders[] = {"examples", "tests/data", "tools/vibdesc", "fuzz/seeds"};
    std::vector<fs::path> files;
    for (const char* folder : folders) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(VIBDESC_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file()) continue;
            if (std::string(folder) == "tools/vibdesc" &&
                entry.path().string().find("/tests/data/") == std::string::npos) {
                continue;
            }
            files.push_back(entry.path());
        }
    }
    return files;
}

// The promise on every description file of the tree, in the layout of each style, the default's
// and those a configuration may give.
void ExpectThePromise(const LayoutStyle& style) {
    std::size_t files = 0;
    std::size_t formatted = 0;
    for (const std::filesystem::path& path : TreeFiles()) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        bool laidOut = false;
        EXPECT_EQ(kel_fuzz::CheckFormatFile(reinterpret_cast<const uint8_t*>(text.data()),
                                            text.size(), &laidOut, true, style),
                  "")
                << path;
        ++files;
        formatted += laidOut ? 1 : 0;
    }
    EXPECT_GE(files, 50u);
    EXPECT_GE(formatted, 20u);
}

TEST(FmtPromise, HoldsForEveryFileOfTheTree) {
    ExpectThePromise(LayoutStyle());
}

TEST(FmtPromise, HoldsInEveryStyleThatAConfigurationGives) {
    for (const LayoutStyle style : {LayoutStyle{1, 20}, LayoutStyle{2, 60}, LayoutStyle{3, 41},
                                    LayoutStyle{16, 1000}, LayoutStyle{16, 20}}) {
        SCOPED_TRACE("indent " + std::to_string(style.indent) + ", width " +
                     std::to_string(style.width));
        ExpectThePromise(style);
    }
}

// The width and the step are the layout's own: a list fills the width it is given, each level
// steps in by the step.
TEST(FmtLayout, TakesItsWidthAndStepFromTheStyle) {
    ParsedFile parsed;
    std::string ioError;
    ASSERT_TRUE(ParseDescriptionText("<r><v TYPE=\"A\" PLATFORM=\"p\"><AWAVE><Fs48><w>" +
                                             std::string("1,22,333,4444,1,22,333,4444") +
                                             "</w></Fs48></AWAVE></v></r>",
                                     "test.xml", parsed, ioError))
            << ioError;
    const Formatted formatted = FormatFile(parsed, {2, 26});
    ASSERT_EQ(formatted.outcome, FmtOutcome::kFormatted) << formatted.why;
    EXPECT_EQ(formatted.layout.text,
              "<r>\n"
              "  <v TYPE=\"A\"\n"
              "     PLATFORM=\"p\">\n"
              "    <AWAVE>\n"
              "      <Fs48>\n"
              "        <w>1, 22, 333,\n"
              "           4444, 1, 22,\n"
              "           333, 4444</w>\n"
              "      </Fs48>\n"
              "    </AWAVE>\n"
              "  </v>\n"
              "</r>\n");
}

}  // namespace
}  // namespace vibdesc
