// vibdesc diff: pairs of files that differ in one way each, run as a user runs the tool, and the
// comparison's tolerance called directly.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/record_diff.h"
#include "run_tool.h"

namespace vibdesc_test {
namespace {

// The texts below are those of a UTF-8 terminal, whatever locale the tests are run under.
const bool kUtf8Terminal = ::setenv("LC_ALL", "C.UTF-8", 1) == 0;

using nlohmann::json;
using vibdesc::Change;
using vibdesc::DiffRecords;
using vibdesc::SameNumber;

// A relative path, so it resolves against the working directory of the run. The reformatted copy's
// path is built instead from the directory that the build gives as VIBDESC_SHARED_DATA_DIR.
constexpr char kExample[] = "examples/vibrators.xml";
const std::string kReformatted = VIBDESC_SHARED_DATA_DIR "/diff/vibrators-reformatted.xml";

// Wraps ready-made vibrator elements in a complete document. Callers join several elements into
// one string, and their order in it is the document order that the move tests depend on.
std::string Root(const std::string& vibrators) {
    return "<?xml version=\"1.0\"?>\n<vibrators>\n" + vibrators + "\n</vibrators>\n";
}

// One vibrator with an LRA and BOUNDARY section and a slot of two waves, `extra` in its start
// tag, `sections` replacing the default sections when given.
std::string Vibrator(const std::string& type, const std::string& extra = "",
                     const std::string& sections = "") {
    // `extra` lands directly behind a closing quote, so it has to bring its own leading space, as
    // in " DESC_VER=\"2\"". `type` is pasted in unescaped and must therefore be valid inside an
    // XML attribute. Empty `sections` select the defaults, so an empty string cannot ask for a
    // vibrator without sections. In the defaults only the first wave carries LENGTH; the second
    // one is expected to report its sample count, 3.
    return "<v TYPE=\"" + type + "\" PLATFORM=\"p\" SAMPLE_RATE=\"48000\"" + extra + ">" +
           (sections.empty() ? R"(<LRA><F0>170</F0><RDC>8.2</RDC></LRA>
              <BOUNDARY><FREQ_RANGE>60, 300</FREQ_RANGE></BOUNDARY>
              <AWAVE><AWaveFreq>150, 170</AWaveFreq>
              <Fs48><w LENGTH="4">0, 0.25, 0.5, 0</w><w>0, 1, 0</w></Fs48></AWAVE>)"
                             : sections) +
           "</v>";
}

// The old side of most pairs below. Expected texts quote its values (170, 8.2, 0.25 and so on), so
// a change to the defaults in Vibrator() changes those texts too.
const std::string kSections = Vibrator("T");

// The default sections with one text replaced.
std::string Edited(const std::string& from, const std::string& to) {
    // Works on a copy and replaces only the first match, so `from` must be long enough to hit the
    // intended place.
    std::string text = kSections;
    const size_t at = text.find(from);
    // A stale `from` would otherwise leave two equal files and a misleading result, so it fails by
    // name here. EXPECT is used because ASSERT returns without a value, which a function returning
    // a string cannot do.
    EXPECT_NE(at, std::string::npos) << from;
    // The test goes on after a failed EXPECT, and replace() at npos would throw std::out_of_range.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One run of the tool on two documents. `out` also settles the expected exit status: empty means
// 0, anything else means 1. The options default to none, so that most rows can leave them off.
struct PairCase {
    const char* name;
    std::string oldVibrators;
    std::string newVibrators;
    std::string out;  // stdout, exactly
    std::vector<std::string> options = {};
};

// Compares stdout whole, so a row fails on an extra line, a missing line or another order of lines
// as well as on a wrong value.
TEST(Diff, EachKindOfChangeIsNamedWithItsValues) {
    // Added items are numbered by their place in the new list, changed and removed ones by their
    // place in the old. Going from 0, 0.25, 0.5, 0 to 0, 0.2, 0.25, 0.5, 0.5, 0.01, the 0.2 is new
    // sample 2, 0.25 and 0.5 match, old sample 4 turns from 0 to 0.5, and 0.01 is new sample 6.
    const PairCase cases[] = {
            {"scalar", kSections, Edited("SAMPLE_RATE=\"48000\"", "SAMPLE_RATE=\"24000\""),
             "T: sampleRate 48000 \xE2\x86\x92 24000\n"},
            {"string and flag", kSections,
             Edited("PLATFORM=\"p\"", "PLATFORM=\"q\" WEAK_VIBRATOR=\"true\""),
             "T: platform \"p\" \xE2\x86\x92 \"q\"\nT: isWeak false \xE2\x86\x92 true\n"},
            {"map entries changed, added and removed", kSections,
             Edited("<F0>170</F0><RDC>8.2</RDC>", "<F0>172</F0><KP>0.5</KP>"),
             "T: lraParas.F0 170 \xE2\x86\x92 172\nT: lraParas.KP added: 0.5\n"
             "T: lraParas.RDC removed: 8.2\n"},
            {"boundary list added", kSections,
             Edited("</BOUNDARY>", "<AMP_LIMIT>1, 0.9</AMP_LIMIT></BOUNDARY>"),
             "T: boundaryParas.AMP_LIMIT added: 2 numbers\n"},
            {"a list's length", kSections, Edited("60, 300", "60, 300, 400"),
             "T: boundaryParas.FREQ_RANGE: 2 \xE2\x86\x92 3 numbers: number 3 added (400)\n"},
            {"a list shortened and changed", kSections, Edited("150, 170", "151"),
             "T: aWaveFreq: 2 \xE2\x86\x92 1 number: number 1 150 \xE2\x86\x92 151, number 2 "
             "removed (170)\n"},
            // The shorter list is all prefix: no number of it is also taken as suffix.
            {"the last of a run of equal numbers removed", Edited("60, 300", "1, 1"),
             Edited("60, 300", "1"),
             "T: boundaryParas.FREQ_RANGE: 2 \xE2\x86\x92 1 number: number 2 removed (1)\n"},
            {"a number added to a run of equal numbers", Edited("60, 300", "1"),
             Edited("60, 300", "1, 1"),
             "T: boundaryParas.FREQ_RANGE: 1 \xE2\x86\x92 2 numbers: number 2 added (1)\n"},
            {"a sample removed, the rest aligned", kSections,
             Edited("0, 0.25, 0.5, 0", "0, 0.5, 0"),
             "T: Fs48 wave 1: 4 \xE2\x86\x92 3 samples: sample 2 removed (0.25)\n"},
            {"samples added and one changed", kSections,
             Edited("0, 0.25, 0.5, 0", "0, 0.2, 0.25, 0.5, 0.5, 0.01"),
             "T: Fs48 wave 1: 4 \xE2\x86\x92 6 samples: sample 2 added (0.2), sample 4 0 "
             "\xE2\x86\x92 0.5, sample 6 added (0.01)\n"},
            {"a sample removed, another within the tolerance",
             kSections,
             Edited("0, 0.25, 0.5, 0", "0, 0.251, 0"),
             "T: Fs48 wave 1: 4 \xE2\x86\x92 3 samples: sample 3 removed (0.5)\n",
             {"--tolerance", "0.001"}},
            {"samples", kSections, Edited("0, 0.25, 0.5, 0", "0, 0.25, 0.531, -0.01"),
             "T: Fs48 wave 1: 4 samples, 2 differ, max |\xCE\x94| 0.031 at index 2 "
             "(0.5 \xE2\x86\x92 0.531)\n"},
            {"samples within the tolerance",
             kSections,
             Edited("0, 0.25, 0.5, 0", "0, 0.25, 0.531, -0.01"),
             "",
             {"--tolerance", "0.031"}},
            {"samples beyond the tolerance",
             kSections,
             Edited("0, 0.25, 0.5, 0", "0, 0.25, 0.531, -0.01"),
             "T: Fs48 wave 1: 4 samples, 1 differs, max |\xCE\x94| 0.031 at index 2 "
             "(0.5 \xE2\x86\x92 0.531)\n",
             {"--tolerance", "0.03"}},
            {"wave length and count", kSections, Edited("<w LENGTH=\"4\">", "<w LENGTH=\"4.5\">"),
             "T: Fs48 wave 1 LENGTH 4 \xE2\x86\x92 4.5\n"},
            {"wave LENGTH within the tolerance",
             kSections,
             Edited("<w LENGTH=\"4\">", "<w LENGTH=\"4.5\">"),
             "",
             {"--tolerance", "0.5"}},
            {"wave LENGTH beyond the tolerance",
             kSections,
             Edited("<w LENGTH=\"4\">", "<w LENGTH=\"4.5\">"),
             "T: Fs48 wave 1 LENGTH 4 \xE2\x86\x92 4.5\n",
             {"--tolerance", "0.49"}},
            {"wave added, and WAVE_NUM follows", kSections,
             Edited("</Fs48>", "</Fs48><Fs24><w>1</w></Fs24><Fs48><w>2, 3</w></Fs48>"),
             "T: waveNum 2 \xE2\x86\x92 3\nT: Fs48 wave 3 added: 2 samples, LENGTH 2\n"
             "T: Fs24 wave 1 added: 1 sample, LENGTH 1\n"},
            {"wave removed", kSections, Edited("<w>0, 1, 0</w>", ""),
             "T: waveNum 2 \xE2\x86\x92 1\nT: Fs48 wave 2 removed: 3 samples, LENGTH 3\n"},
            {"vibrator added and removed", kSections + Vibrator("GONE"),
             Vibrator("NEW") + kSections, "GONE: vibrator removed\nNEW: vibrator added\n"},
            // The caller's records come in document order: a move is a change, its places
            // counted from 1, and the fewest vibrators are said to move.
            {"vibrators of other TYPEs swap places", Vibrator("A") + Vibrator("B"),
             Vibrator("B") + Vibrator("A"), "B: vibrator moved from 2 to 1\n"},
            {"swapped, compared as a set",
             Vibrator("A") + Vibrator("B"),
             Vibrator("B") + Vibrator("A"),
             "",
             {"--ignore-order"}},
            {"the last of three moved first", Vibrator("A") + Vibrator("B") + Vibrator("C"),
             Vibrator("C") + Vibrator("A") + Vibrator("B"), "C: vibrator moved from 3 to 1\n"},
            {"the first of three moved last", Vibrator("A") + Vibrator("B") + Vibrator("C"),
             Vibrator("B") + Vibrator("C") + Vibrator("A"), "A: vibrator moved from 1 to 3\n"},
            {"moved and changed, among an added and a removed one",
             Vibrator("GONE") + Vibrator("A") + Vibrator("B"),
             Vibrator("B", " DESC_VER=\"2\"") + Vibrator("NEW") + Vibrator("A"),
             "GONE: vibrator removed\nB: vibrator moved from 3 to 1\n"
             "B: descVer 1 \xE2\x86\x92 2\nNEW: vibrator added\n"},
            {"moved and changed, compared as a set",
             Vibrator("A") + Vibrator("B"),
             Vibrator("B", " DESC_VER=\"2\"") + Vibrator("A"),
             "B: descVer 1 \xE2\x86\x92 2\n",
             {"--ignore-order"}},
            {"three pairs swapped",
             Vibrator("A") + Vibrator("B") + Vibrator("C") + Vibrator("D") + Vibrator("E") +
                     Vibrator("F"),
             Vibrator("B") + Vibrator("A") + Vibrator("D") + Vibrator("C") + Vibrator("F") +
                     Vibrator("E"),
             "B: vibrator moved from 2 to 1\nD: vibrator moved from 4 to 3\n"
             "F: vibrator moved from 6 to 5\n"},
            {"places shifted by one added in front, none moved", Vibrator("A") + Vibrator("B"),
             Vibrator("NEW") + Vibrator("A") + Vibrator("B"), "NEW: vibrator added\n"},
            {"a TYPE's second moved past another TYPE",
             Vibrator("A") + Vibrator("B") + Vibrator("A"),
             Vibrator("A") + Vibrator("A") + Vibrator("B"), "A#2: vibrator moved from 3 to 2\n"},
            {"duplicate TYPE matched by order", Vibrator("A") + Vibrator("A", " DESC_VER=\"2\""),
             Vibrator("A") + Vibrator("A", " DESC_VER=\"3\"") + Vibrator("A"),
             "A#2: descVer 2 \xE2\x86\x92 3\nA#3: vibrator added\n"},
            {"layout, comments, entities and number spelling", kSections,
             R"(<!-- moved --><v PLATFORM="p" SAMPLE_RATE="048000" TYPE="T"><AWAVE>
                <!-- here --><AWaveFreq>1.5e2,170.0</AWaveFreq><Fs48><w LENGTH="4.0">0,.25,
                0.50,0</w>
                <w>0.0, 1, 0e0</w></Fs48></AWAVE>
                <BOUNDARY><FREQ_RANGE> 60 ,300 </FREQ_RANGE></BOUNDARY>
                <LRA><RDC>8.20</RDC><F0>&#x31;70</F0></LRA></v>)",
             ""},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are named objects that live until the end of the iteration, since the tool
        // opens them by path during the run.
        const TempFile oldFile(Root(c.oldVibrators));
        const TempFile newFile(Root(c.newVibrators));
        std::vector<std::string> args = {"diff", oldFile.path(), newFile.path()};
        // Options follow the two file names here, while the JSON tests put them in front, so both
        // placements are exercised.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = RunVibdesc(args);
        // As with the usual diff tools, 0 stands for no difference and 1 for differences found.
        // Stderr is attached to the message because a status of 2 would be explained there.
        EXPECT_EQ(run.status, c.out.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Differences belong on stdout alone; stderr stays empty even when the status is 1.
        EXPECT_EQ(run.err, "");
    }
}

// Where the locale is not UTF-8 the arrows and deltas are ASCII; JSON stays Unicode.
TEST(Diff, AsciiWhereTheLocaleIsNotUtf8) {
    // The variable is set while the file's globals are initialised, before the tests run. If that
    // had failed, the texts expected elsewhere with arrows would rest on the caller's locale.
    ASSERT_TRUE(kUtf8Terminal);
    const TempFile oldFile(Root(kSections));
    // Two samples differ: 0.5 to 0.531 by 0.031 and 0 to -0.01 by 0.01. The summary thus has both
    // a delta sign and an arrow to be spelled in each locale.
    const TempFile newFile(Root(Edited("0, 0.25, 0.5, 0", "0, 0.25, 0.531, -0.01")));
    // Two locales without UTF-8 and one with it, the last spelled "utf8" in lower case and without
    // the hyphen that "C.UTF-8" has.
    const struct {
        const char* locale;
        std::string out;
    } cases[] = {
            {"C",
             "T: Fs48 wave 1: 4 samples, 2 differ, max |delta| 0.031 at index 2 (0.5 -> 0.531)\n"},
            {"POSIX",
             "T: Fs48 wave 1: 4 samples, 2 differ, max |delta| 0.031 at index 2 (0.5 -> 0.531)\n"},
            {"en_GB.utf8",
             "T: Fs48 wave 1: 4 samples, 2 differ, max |\xCE\x94| 0.031 at index 2 "
             "(0.5 \xE2\x86\x92 0.531)\n"},
    };
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        // LC_ALL is changed in the environment of the test process itself, which is why it is put
        // back after the loop: the other tests expect UTF-8 output.
        EXPECT_EQ(RunVibdesc({"diff", oldFile.path(), newFile.path()}).out, c.out) << c.locale;
        const ToolRun asJson =
                RunVibdesc({"diff", "--format", "json", oldFile.path(), newFile.path()});
        // Only the presence of the arrow is checked, under "C" and "POSIX" too, since the locale
        // must not alter the "text" member of the JSON.
        EXPECT_NE(asJson.out.find("\xE2\x86\x92"), std::string::npos) << c.locale;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(Diff, ReformattedExampleReadsTheSame) {
    // Runs the pair in both directions, so that neither file's spelling is accepted only as the
    // old or only as the new side. The braced list needs elements of one type, hence c_str(),
    // which makes both pairs hold two const char pointers.
    for (const auto& [a, b] :
         {std::pair{kExample, kReformatted.c_str()}, std::pair{kReformatted.c_str(), kExample}}) {
        const ToolRun run = RunVibdesc({"diff", a, b});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

// Status 2 is for runs that could not compare: an unreadable file or bad arguments. A file whose
// reading stopped early is still compared as far as it was read, with a message on stderr and the
// status of that comparison.
TEST(Diff, ExitStatusesAndMessages) {
    const TempFile good(Root(Vibrator("T")));
    // The v element is never closed, so the document fails as XML and not merely as a description.
    const TempFile malformed("<vibrators><v TYPE=\"T\"></vibrators>");
    // Three elements, the middle one without TYPE. Only T is read from it, which equals the single
    // record of `good`, so the comparison gives 0. Had U been read as well, the status would be 1.
    const TempFile stopped(Root(Vibrator("T") + "<v PLATFORM=\"p\"/>" + Vibrator("U")));
    // `err` is looked up as a substring, so an empty one, as in the help row, matches whatever
    // stderr holds.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of stderr
    } cases[] = {
            {"old file missing",
             {"diff", "no/such.xml", good.path()},
             2,
             "no/such.xml: no such file"},
            {"new file not well-formed",
             {"diff", good.path(), malformed.path()},
             2,
             malformed.path() + ": not a well-formed XML document"},
            {"stopped at an element without TYPE, the same records before it",
             {"diff", good.path(), stopped.path()},
             0,
             stopped.path() + ": reading stopped at a vibrator element without \"TYPE\""},
            {"stopped, and the records after the stop are not compared",
             {"diff", stopped.path(), good.path()},
             0,
             "('vibdesc lint' shows where)"},
            {"one file", {"diff", good.path()}, 2, "NEW is required"},
            {"three files", {"diff", good.path(), good.path(), good.path()}, 2, "not expected"},
            {"unknown format", {"diff", "--format", "yaml", good.path(), good.path()}, 2, "yaml"},
            {"negative tolerance",
             {"diff", "--tolerance", "-1", good.path(), good.path()},
             2,
             "'-1' is not a finite number of at least 0"},
            {"tolerance not a number",
             {"diff", "--tolerance", "nan", good.path(), good.path()},
             2,
             "'nan'"},
            {"help", {"diff", "--help"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunVibdesc(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Only a part is compared because the rest of the message may hold a temporary path or the
        // argument parser's own wording.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // Completes the three statuses: two readable files with different records give 1, not the 2 of
    // the failures above.
    const ToolRun differ = RunVibdesc({"diff", good.path(), kExample});
    EXPECT_EQ(differ.status, 1) << differ.err;
}

TEST(Diff, JsonListsTheChangesWithPaths) {
    // The TYPE "a/b~c" holds the two characters that a JSON Pointer must escape, and the repeated
    // "A" makes the second one need an occurrence number in its path.
    const TempFile oldFile(Root(Vibrator("a/b~c") + Vibrator("A") + Vibrator("A")));
    // The first record gains one attribute, the first A stays equal, and the second A keeps only
    // one wave. That wave holds 1e39, which is beyond the range of a float and reads as infinity,
    // and a nan.
    const TempFile newFile(
            Root(Vibrator("a/b~c", " SAMPLE_RATE_MIN=\"16000\"") + Vibrator("A") +
                 Vibrator("A", "", "<AWAVE><Fs48><w>0, 0.25, 1e39, nan</w></Fs48></AWAVE>")));
    const ToolRun run = RunVibdesc({"diff", "--format", "json", oldFile.path(), newFile.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    // With exceptions switched off, malformed output gives a discarded value, which the next check
    // reports together with the raw text.
    const json changes = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(changes.is_discarded()) << run.out;
    ASSERT_TRUE(changes.is_array());
    std::vector<std::string> paths;
    // A change without "path" yields an empty string, so it shows up in the comparison of the
    // lists instead of throwing.
    for (const json& change : changes) paths.push_back(change.value("path", ""));
    // Changes follow the order of the records and, within a record, that of its members. In a path
    // "/" becomes "~1" and "~" becomes "~0", so a/b~c is written a~1b~0c. The last number of a
    // wave's path is its index from 0, where the text output counts from 1.
    const std::vector<std::string> expected = {"/a~1b~0c/sampleRateMin",
                                               "/A#2/lraParas/F0",
                                               "/A#2/lraParas/RDC",
                                               "/A#2/boundaryParas/FREQ_RANGE",
                                               "/A#2/aWaveDesc/waveNum",
                                               "/A#2/aWaveDesc/aWaveFreq",
                                               "/A#2/aWaveDesc/waveParas/0/0",
                                               "/A#2/aWaveDesc/waveParas/0/1"};
    EXPECT_EQ(paths, expected) << run.out;
    // The checks below index up to changes[7]. A shorter array would be read out of bounds, and
    // the mismatch has already been reported above.
    if (changes.size() != expected.size()) return;

    EXPECT_EQ(changes[0]["vibrator"], "a/b~c");
    EXPECT_EQ(changes[0]["change"], "changed");
    // The old file has no SAMPLE_RATE_MIN, so 8000 is the value the record holds when the
    // attribute is left out.
    EXPECT_EQ(changes[0]["old"], 8000);
    EXPECT_EQ(changes[0]["new"], 16000);
    EXPECT_EQ(changes[0]["text"], "a/b~c: sampleRateMin 8000 \xE2\x86\x92 16000");
    EXPECT_EQ(changes[1]["vibrator"], "A");
    // The same number as in "#2" of the path, counted from 1, while "vibrator" holds the bare
    // TYPE.
    EXPECT_EQ(changes[1]["occurrence"], 2);
    EXPECT_EQ(changes[1]["change"], "removed");
    EXPECT_EQ(changes[1]["old"], 170);
    // The member is absent, not null, so a reader can tell a removed value by looking for the key.
    EXPECT_FALSE(changes[1].contains("new"));
    // Samples: the largest difference is the infinite one, which JSON holds as a string.
    const json wave = changes[6]["numbers"];
    // Old 0, 0.25, 0.5, 0 against new 0, 0.25, inf, nan: indices 2 and 3 differ. The nan counts as
    // a difference but does not become the maximum, which stays at index 2.
    EXPECT_EQ(wave, json::parse(R"({"oldLength": 4, "newLength": 4, "differ": 2,
        "maxAbsDelta": "inf", "maxAt": 2, "oldAtMax": 0.5, "newAtMax": "inf"})"));
    // Lists of other lengths carry the edits that align them, indices counted from 0.
    size_t aligned = 0;
    for (const json& change : changes) {
        // Changes without "numbers" fall back to an empty object, so both lengths read as 0 and
        // the change is skipped below.
        const json numbers = change.value("numbers", json::object());
        if (change["change"] != "changed" ||
            numbers.value("oldLength", 0) == numbers.value("newLength", 0)) {
            continue;
        }
        ASSERT_TRUE(numbers.contains("edits")) << change.dump();
        ++aligned;
        for (const json& edit : numbers["edits"]) {
            const std::string kind = edit.value("change", "");
            // A removed number exists only on the old side and needs its old index and value. The
            // other kinds have a place on the new side, and those two members are required of
            // them.
            EXPECT_TRUE(kind == "removed" ? edit.contains("oldIndex") && edit.contains("old")
                                          : edit.contains("newIndex") && edit.contains("new"))
                    << edit.dump();
        }
    }
    // Keeps the loop from passing without having checked anything. Here the frequencies qualify:
    // two numbers in the old record, none in the new one.
    EXPECT_GT(aligned, 0u);
    EXPECT_EQ(changes[7]["change"], "removed");
    // A removed wave is given by its length alone: the samples 0, 1, 0 become an oldLength of 3,
    // with no newLength.
    EXPECT_EQ(changes[7]["numbers"], json::parse(R"({"oldLength": 3})"));

    const ToolRun same = RunVibdesc({"diff", "--format", "json", kExample, kReformatted});
    EXPECT_EQ(same.status, 0) << same.err;
    // Without changes the output is still a JSON document, an empty array, so a consumer can parse
    // it whatever the status.
    EXPECT_EQ(same.out, "[]\n");
}

// A vibrator that sets every member of the record that a file can set (mReserved is never set):
// each attribute, two LRA parameters, two boundary lists, WAVE_NUM (so that the wave count is
// not derived), the frequencies, and two waves in each of the four slots. Another vibrator
// follows it.
const std::string kWhole = R"(<v TYPE="T" LED_DEV="led0" HAP_DEV="hap0" SAMPLE_RATE="48000"
    SAMPLE_RATE_MAX="96000" SAMPLE_RATE_MIN="8000" PLATFORM="p" WEAK_VIBRATOR="false"
    SUPPORT_SLICE_PLAY="true" GG_ON_HAPTIC_ENABLE="true" GG_ON_HAPTIC_MS="0" DESC_VER="2"
    EXTERNAL_DRIVE="false">
  <LRA><F0>170</F0><RDC>8.2</RDC></LRA>
  <BOUNDARY><FREQ_RANGE>60, 300</FREQ_RANGE><AMP_LIMIT>1, 0.9</AMP_LIMIT></BOUNDARY>
  <AWAVE WAVE_NUM="2"><AWaveFreq>150, 170</AWaveFreq>
    <Fs48><w LENGTH="40">0, 0.1</w><w>0.5</w></Fs48>
    <Fs24><w LENGTH="41">0, 0.2</w><w>0.5</w></Fs24>
    <Fs12><w LENGTH="42">0, 0.3</w><w>0.5</w></Fs12>
    <Fs8><w LENGTH="43">0, 0.4</w><w>0.5</w></Fs8>
  </AWAVE></v>)";

// The stricter sibling of Edited(): the text to replace must occur exactly once in kWhole, since a
// match in an unintended place would test another member than the row names.
std::string WholeEdited(const std::string& from, const std::string& to) {
    std::string text = kWhole;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // If `from` is missing, at + 1 wraps to 0 and this search finds nothing again, so only the
    // check above fails.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // The same U that follows kWhole on the old side, so it adds no change of its own.
    return text + Vibrator("U");
}

// Whatever a caller of the library can see, diff sees: each pair of files differs in one member
// of the record alone (one slot, one list's length, one value in it, one wave's LENGTH), and diff
// names that member and nothing else.
TEST(Diff, EveryMemberOfTheRecordIsCompared) {
    // One edit and the changes it must give. Each expected string joins the "change" and "path"
    // members of the JSON, and both their number and their order count.
    struct MemberCase {
        std::string name;
        std::string oldVibrators;
        std::string newVibrators;
        std::vector<std::string> changes;  // "change path", in order
    };
    std::vector<MemberCase> cases;
    // Builds a row from kWhole and one replacement. The replacement is made here, while the table
    // is built, so a bad `from` is reported by its text and not under a case name.
    const auto edit = [&cases](const std::string& name, const std::string& from,
                               const std::string& to, std::vector<std::string> changes) {
        cases.push_back({name, kWhole + Vibrator("U"), WholeEdited(from, to), std::move(changes)});
    };
    // Records are paired by TYPE, so a renamed vibrator has no partner on either side and gives a
    // removal and an addition instead of one changed member.
    edit("type", "TYPE=\"T\"", "TYPE=\"S\"", {"removed /T", "added /S"});
    edit("ledDev", "led0", "led1", {"changed /T/ledDev"});
    edit("hapDev", "hap0", "hap1", {"changed /T/hapDev"});
    // The whole attribute is searched for because "true" alone occurs twice in kWhole, and
    // WholeEdited() demands a single match.
    edit("supportSlicePlay", "SUPPORT_SLICE_PLAY=\"true\"", "SUPPORT_SLICE_PLAY=\"false\"",
         {"changed /T/supportSlicePlay"});
    edit("sampleRate", "SAMPLE_RATE=\"48000\"", "SAMPLE_RATE=\"24000\"", {"changed /T/sampleRate"});
    edit("sampleRateMax", "96000", "48000", {"changed /T/sampleRateMax"});
    edit("sampleRateMin", "SAMPLE_RATE_MIN=\"8000\"", "SAMPLE_RATE_MIN=\"16000\"",
         {"changed /T/sampleRateMin"});
    edit("platform", "PLATFORM=\"p\"", "PLATFORM=\"q\"", {"changed /T/platform"});
    edit("isWeak", "WEAK_VIBRATOR=\"false\"", "WEAK_VIBRATOR=\"true\"", {"changed /T/isWeak"});
    // Switched off, the milliseconds are not read and stay 0, as the "0" here reads.
    edit("googleOnHapticEnable", "GG_ON_HAPTIC_ENABLE=\"true\"", "GG_ON_HAPTIC_ENABLE=\"false\"",
         {"changed /T/googleOnHapticEnable"});
    // Works only because GG_ON_HAPTIC_ENABLE is "true" in kWhole; with it off the milliseconds
    // would not be read and the edit would show no change.
    edit("googleOnHapticMs", "GG_ON_HAPTIC_MS=\"0\"", "GG_ON_HAPTIC_MS=\"50\"",
         {"changed /T/googleOnHapticMs"});
    edit("descVer", "DESC_VER=\"2\"", "DESC_VER=\"3\"", {"changed /T/descVer"});
    edit("isExternalDrive", "EXTERNAL_DRIVE=\"false\"", "EXTERNAL_DRIVE=\"true\"",
         {"changed /T/isExternalDrive"});
    edit("an LRA value", "<F0>170</F0>", "<F0>170.5</F0>", {"changed /T/lraParas/F0"});
    edit("an LRA parameter added", "</LRA>", "<KP>1</KP></LRA>", {"added /T/lraParas/KP"});
    edit("an LRA parameter removed", "<RDC>8.2</RDC>", "", {"removed /T/lraParas/RDC"});
    edit("a value in a boundary list", "1, 0.9", "1, 0.8", {"changed /T/boundaryParas/AMP_LIMIT"});
    // The path stops at the list. Which number was added is told by the edits, not by the path.
    edit("a boundary list's length", "60, 300", "60, 300, 400",
         {"changed /T/boundaryParas/FREQ_RANGE"});
    edit("a boundary list added", "</BOUNDARY>", "<X>1</X></BOUNDARY>",
         {"added /T/boundaryParas/X"});
    edit("a boundary list removed", "<AMP_LIMIT>1, 0.9</AMP_LIMIT>", "",
         {"removed /T/boundaryParas/AMP_LIMIT"});
    edit("waveNum", "WAVE_NUM=\"2\"", "WAVE_NUM=\"3\"", {"changed /T/aWaveDesc/waveNum"});
    edit("a frequency", "150, 170", "150, 171", {"changed /T/aWaveDesc/aWaveFreq"});
    edit("the frequencies' length", "150, 170", "150", {"changed /T/aWaveDesc/aWaveFreq"});
    // The order matters: the position of a name here is the slot index in the expected paths, from
    // 0 for Fs48 to 3 for Fs8.
    const char* slotNames[] = {"Fs48", "Fs24", "Fs12", "Fs8"};
    for (int slot = 0; slot < 4; ++slot) {
        const std::string name = slotNames[slot];
        // Rebuilds the texts that kWhole holds for this slot. For slot 2 they are "0, 0.3" and
        // LENGTH="42", with the path /T/aWaveDesc/waveParas/2, so kWhole and these formulas must
        // be changed together.
        const std::string samples = "0, 0." + std::to_string(slot + 1);
        const std::string length = "LENGTH=\"" + std::to_string(40 + slot) + "\"";
        const std::string at = "/T/aWaveDesc/waveParas/" + std::to_string(slot);
        // Puts a 5 behind the last digit, so slot 0 goes from 0.1 to 0.15. The number of samples
        // stays the same.
        edit(name + ": a sample", samples + "</w>", samples + "5</w>", {"changed " + at + "/0"});
        // The wave has an explicit LENGTH, so a third sample does not alter its entry in
        // waveLengths, and one change is left.
        edit(name + ": a wave's length", samples + "</w>", samples + ", 0</w>",
             {"changed " + at + "/0"});
        // The slots use 40 to 43, so 39 differs from each of them.
        edit(name + ": a wave's LENGTH", length, "LENGTH=\"39\"",
             {"changed /T/aWaveDesc/waveLengths/" + std::to_string(slot) + "/0"});
        // The slot already has waves 0 and 1, so the new one gets index 2. WAVE_NUM is given in
        // kWhole and does not follow the count, unlike in the first test, where an added wave also
        // changes waveNum.
        edit(name + ": a wave added", "</" + name + ">", "<w>1</w></" + name + ">",
             {"added " + at + "/2"});
        // The closing tag is part of the search text because the wave with the single sample 0.5
        // is the same in the four slots.
        edit(name + ": a wave removed", "<w>0.5</w></" + name + ">", "</" + name + ">",
             {"removed " + at + "/1"});
    }
    // Two records that change places give one move, not two: T counts as staying and U as moved in
    // front of it.
    cases.push_back(
            {"the record's place", kWhole + Vibrator("U"), Vibrator("U") + kWhole, {"moved /U"}});

    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile oldFile(Root(c.oldVibrators));
        const TempFile newFile(Root(c.newVibrators));
        const ToolRun run =
                RunVibdesc({"diff", "--format", "json", oldFile.path(), newFile.path()});
        EXPECT_EQ(run.status, 1) << run.err;
        const json changes = json::parse(run.out, nullptr, false);
        std::vector<std::string> found;
        for (const json& change : changes) {
            found.push_back(change.value("change", "") + " " + change.value("path", ""));
        }
        // The whole list is compared, so a change reported in addition to the expected one fails
        // just as a missing one does.
        EXPECT_EQ(found, c.changes) << run.out;
        const ToolRun text = RunVibdesc({"diff", oldFile.path(), newFile.path()});
        EXPECT_EQ(text.status, 1) << text.err;
        // The text output has one line for each change, so its line count must agree with the JSON
        // array for the same pair of files.
        EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.changes.size()))
                << text.out;
    }
}

// A move is a change of its own kind, with the record's index in each reading, counted from 0 as
// the caller's vector counts; --ignore-order leaves it out.
TEST(Diff, JsonCarriesAMove) {
    const TempFile oldFile(Root(Vibrator("LRA_MAIN") + Vibrator("LRA_AUX")));
    const TempFile newFile(Root(Vibrator("LRA_AUX") + Vibrator("LRA_MAIN")));
    const ToolRun run = RunVibdesc({"diff", "--format", "json", oldFile.path(), newFile.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    // The two ways of counting side by side: oldIndex 1 and newIndex 0 in the members, places 2
    // and 1 in the text.
    EXPECT_EQ(json::parse(run.out, nullptr, false), json::parse(R"([{"path": "/LRA_AUX",
        "vibrator": "LRA_AUX", "occurrence": 1, "change": "moved", "oldIndex": 1, "newIndex": 0,
        "text": "LRA_AUX: vibrator moved from 2 to 1"}])"))
            << run.out;
    const ToolRun set = RunVibdesc(
            {"diff", "--format", "json", "--ignore-order", oldFile.path(), newFile.path()});
    // With the order ignored, the exit status is 0 as well; the move is left out of the comparison
    // and not just out of the printout.
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "[]\n");
    const std::string help = RunVibdesc({"diff", "--help"}).out;
    // Ties the help text to the behaviour tested above, so renaming the option or the JSON members
    // means updating the help too.
    for (const char* word : {"--ignore-order", "moved", "\"oldIndex\" and \"newIndex\""}) {
        EXPECT_NE(help.find(word), std::string::npos) << word << " in\n" << help;
    }
}

// The issue's own example: a long wave retuned in a few places.
TEST(RecordDiff, LongWaveIsSummarisedNeverListed) {
    KelVibratorDesc before;
    before.mType = "LRA_MAIN";
    // Built in memory and passed to DiffRecords directly, so the samples are exact floats that
    // have not been through XML text.
    std::vector<float> wave(1024);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(static_cast<float>(i) / 50.0f);
    // Replaces the sine value by a round one, so that the expected text can quote 0.5 exactly.
    wave[512] = 0.5f;
    // Two equal waves in slot 0, of which only the second is retuned below; the text must
    // therefore name wave 2.
    before.mAWaveDesc.mWaveParas[0] = {wave, wave};
    before.mAWaveDesc.mWaveLengths[0] = {1024, 1024};
    KelVibratorDesc after = before;
    std::vector<float>& retuned = after.mAWaveDesc.mWaveParas[0][1];
    // Indices 500 to 536 are 37 samples, each moved by 0.001.
    for (size_t i = 500; i < 537; ++i) retuned[i] += 0.001f;
    // Overwrites one of those 37, so the count stays the same while index 512 gets the largest
    // difference, 0.031.
    retuned[512] = 0.531f;

    const std::vector<Change> changes = DiffRecords({before}, {after}, 0);
    ASSERT_EQ(changes.size(), 1u);
    // The text of a Change has no TYPE in front. The "T: " seen in the tool's output is not part
    // of it.
    EXPECT_EQ(changes[0].text,
              "Fs48 wave 2: 1024 samples, 37 differ, max |\xCE\x94| 0.031 at index 512 "
              "(0.5 \xE2\x86\x92 0.531)");
    // The largest difference equals the tolerance as printed, and the limit is inclusive, so
    // nothing is left to report.
    EXPECT_TRUE(DiffRecords({before}, {after}, 0.031).empty());
    // At 0.01 the 36 shifts of 0.001 are accepted and only index 512 remains, which is still one
    // change for the wave.
    EXPECT_EQ(DiffRecords({before}, {after}, 0.01).size(), 1u);

    // One sample gone from a long wave is found in one pass; a wave rewritten beyond the edit
    // table's bound is summarised index by index.
    std::vector<float> longWave(600000);
    // Neighbouring samples differ, so a removed one can be located exactly. Index 300000 holds
    // 76/97, because 300000 = 3092 * 97 + 76, and that prints as 0.78350514.
    for (size_t i = 0; i < longWave.size(); ++i) longWave[i] = static_cast<float>(i % 97) / 97;
    before.mAWaveDesc.mWaveParas[0] = {longWave};
    before.mAWaveDesc.mWaveLengths[0] = {600000};
    after = before;
    // Only the sample goes. The copied LENGTH stays 600000 on both sides, so it does not add a
    // second change.
    after.mAWaveDesc.mWaveParas[0][0].erase(after.mAWaveDesc.mWaveParas[0][0].begin() + 300000);
    const std::vector<Change> removed = DiffRecords({before}, {after}, 0);
    ASSERT_EQ(removed.size(), 1u);
    // Index 300000 is named as sample 300001, since the text of an edit counts from 1, while "at
    // index" in a summary counts from 0.
    EXPECT_EQ(removed[0].text,
              "Fs48 wave 1: 600000 \xE2\x86\x92 599999 samples: sample 300001 "
              "removed (0.78350514)");
    std::vector<float>& rewritten = after.mAWaveDesc.mWaveParas[0][0];
    // The samples lie from 0 up to but not including 1, so the rewritten ones lie above -2 and at
    // most at -1. No old value occurs among them, and nothing can be aligned.
    for (float& sample : rewritten) sample = -sample - 1;
    const std::vector<Change> summarised = DiffRecords({before}, {after}, 0);
    ASSERT_EQ(summarised.size(), 1u);
    // Tells a reader of the Change that the numbers were compared index by index, without edits.
    EXPECT_FALSE(summarised[0].numbers->aligned);
    // rfind() with position 0 matches only at the start, so this checks the beginning of the text
    // and leaves its end open.
    EXPECT_EQ(summarised[0].text.rfind("Fs48 wave 1: 600000 \xE2\x86\x92 599999 samples, 599999 "
                                       "of the first 599999 differ",
                                       0),
              0u)
            << summarised[0].text;
}

TEST(RecordDiff, ToleranceIsInclusiveAtThePrintedDifference) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two NaNs count as the same number, although == says otherwise; a file with a nan therefore
    // equals itself.
    EXPECT_TRUE(SameNumber(nan, nan, 0));
    EXPECT_TRUE(SameNumber(0.0f, -0.0f, 0));
    // At tolerance 0 even adjacent floats are different.
    EXPECT_FALSE(SameNumber(0.5f, std::nextafter(0.5f, 1.0f), 0));
    // A NaN against a number is a difference however large the tolerance.
    EXPECT_FALSE(SameNumber(nan, 0, 1e30));
    // Infinity is not near a finite number, even one close to the largest float.
    EXPECT_FALSE(SameNumber(std::numeric_limits<float>::infinity(), 3e38f, 1e38));
    // In binary 0.531f - 0.5f is 0.031000018, a little more than the 0.031 printed.
    EXPECT_TRUE(SameNumber(0.5f, 0.531f, 0.031));
    // Just below the printed 0.031, so the allowance for binary rounding does not stretch to a
    // tolerance that is really smaller.
    EXPECT_FALSE(SameNumber(0.5f, 0.531f, 0.0309999));
    // Across zero: as floats the two lie slightly more than 0.3 apart, but the difference of the
    // printed values is 0.3.
    EXPECT_TRUE(SameNumber(-0.1f, 0.2f, 0.3));
    const float big = std::nextafter(1e20f, 2e20f);  // prints as 1.0000001e+20
    // The floats are about 8.8e12 apart and their printed values 1e13, so 1e13 accepts them and
    // 1e12 is below both.
    EXPECT_TRUE(SameNumber(1e20f, big, 1e13));
    EXPECT_FALSE(SameNumber(1e20f, big, 1e12));
}

}  // namespace
}  // namespace vibdesc_test
