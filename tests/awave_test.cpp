/*
 * Feeds small AWAVE snippets to the XML reader and compares the resulting wave tables, lengths,
 * wave count and frequencies with literal values. Each test passes its snippet to ReadAWave, which
 * wraps it in a valid vibrator element, parses it and returns the wave description with the log
 * lines that are left after filtering. The tests share no state of their own. Four strength slots,
 * numbered 0 to 3, run through the expectations, and mWaveParas and mWaveLengths are parallel:
 * entry i of a slot's lengths belongs to wave i of the same slot.
 */
#include <gtest/gtest.h>
#include <libxml/xmlversion.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace kel_test {
namespace {

using Waves = std::vector<std::vector<float>>;
using Lengths = std::vector<float>;

struct AWaveResult {
    // Stays default-constructed when the parse gave no record.
    KelVibratorAWaveDesc aWave;
    std::vector<LogLine> lines;  // beyond the element's attribute lines
};

// TYPE and PLATFORM are both given so that the wrapper itself causes no error line; an error left
// in the result then comes from the sections under test.
AWaveResult ReadAWave(const std::string& sections) {
    ParseResult result = ParseXml(Root(R"(<v TYPE="t" PLATFORM="p">)" + sections + "</v>"));
    EXPECT_EQ(result.descs.size(), 1u) << sections;
    AWaveResult out;
    // EXPECT_EQ above does not end the function, so without this guard a refused element would
    // index an empty vector instead of just failing the test.
    if (!result.descs.empty()) out.aWave = std::move(result.descs[0].mAWaveDesc);
    for (LogLine& line : WithoutProgress(std::move(result.lines))) {
        // rfind with position 0 is a prefix test. Attribute lines are known by their format, not
        // their text, so a value that happens to contain " : " cannot hide a line.
        if (line.format.rfind("%s : ", 0) != 0) out.lines.push_back(std::move(line));
    }
    return out;
}

TEST(AWave, EachStrengthNameFillsItsSlot) {
    // Two families of names share the four slots: Fs48 and DefaultStrength both mean slot 0, Fs8
    // and MicroStrength both mean slot 3.
    const std::pair<const char*, size_t> names[] = {
            {"Fs48", 0},
            {"Fs24", 1},
            {"Fs12", 2},
            {"Fs8", 3},
            {"DefaultStrength", 0},
            {"StrongStrength", 1},
            {"MiniStrength", 2},
            {"MicroStrength", 3},
    };
    for (const auto& [name, slot] : names) {
        const std::string element = name;
        const AWaveResult r =
                ReadAWave("<AWAVE><" + element + "><w>1,2,3</w></" + element + "></AWAVE>");
        // The other three slots are checked too, so a wave that lands in two slots, or in the
        // wrong one, fails under the name that caused it.
        for (size_t s = 0; s < 4; ++s) {
            EXPECT_EQ(r.aWave.mWaveParas[s], (s == slot ? Waves{{1, 2, 3}} : Waves{})) << name;
            EXPECT_EQ(r.aWave.mWaveLengths[s], (s == slot ? Lengths{3} : Lengths{})) << name;
        }
        EXPECT_EQ(r.aWave.mWaveNum, 1) << name;
        EXPECT_TRUE(r.lines.empty()) << name;
    }
}

// The second synonym appends to slot 0 instead of replacing it: wave 1 comes from DefaultStrength,
// waves 2 and 3 from Fs48.
TEST(AWave, SynonymsAccumulateInDocumentOrder) {
    const AWaveResult r = ReadAWave(
            "<AWAVE><DefaultStrength><w>1</w></DefaultStrength>"
            "<Fs48><w>2</w><w>3</w></Fs48></AWAVE>");
    EXPECT_EQ(r.aWave.mWaveParas[0], (Waves{{1}, {2}, {3}}));
}

TEST(AWave, LengthAttributeOrNumberCount) {
    const AWaveResult r =
            ReadAWave(R"(<AWAVE><Fs48><w>1,2,3</w><w LENGTH="2.5">1,2,3</w><w LENGTH="abc">4</w>)"
                      R"(<w></w><w LENGTH=" 1e2x">5</w><w><!--0.5--></w></Fs48></AWAVE>)");
    // In order: three numbers counted give 3; the attribute 2.5 wins over the count; "abc" has no
    // leading number and gives 0, not the count; an empty wave reads as one 0 and so counts 1; "
    // 1e2x" skips the space, reads 1e2 and stops at x, giving 100; a comment inside a wave adds no
    // number, which leaves one 0 again.
    EXPECT_EQ(r.aWave.mWaveLengths[0], (Lengths{3, 2.5f, 0, 1, 100, 1}));
    EXPECT_EQ(r.aWave.mWaveParas[0], (Waves{{1, 2, 3}, {1, 2, 3}, {4}, {0}, {5}, {0}}));
    for (const std::vector<float>& wave : r.aWave.mWaveParas[0]) {
        // The stored waves must carry no spare capacity, so growing them by push_back alone would
        // not be enough to pass.
        EXPECT_EQ(wave.capacity(), wave.size());
    }
}

// Every child of a strength element is a wave, text and comments included.
TEST(AWave, CommentsAndTextInsideAStrengthElementAreWaves) {
    // Slot 1 gets three waves from three kinds of node: the comment's own text, the element and
    // the bare text. Fs12 has bare text alone, which still makes one wave.
    const AWaveResult r =
            ReadAWave("<AWAVE><Fs24><!-- 1,2 --><w>3</w>4,5,6</Fs24><Fs12>7,8</Fs12></AWAVE>");
    EXPECT_EQ(r.aWave.mWaveParas[1], (Waves{{1, 2}, {3}, {4, 5, 6}}));
    EXPECT_EQ(r.aWave.mWaveLengths[1], (Lengths{2, 1, 3}));
    EXPECT_EQ(r.aWave.mWaveParas[2], (Waves{{7, 8}}));
}

// A strength element without children keeps what earlier ones gave the slot.
TEST(AWave, EmptyStrengthElementLogsAndKeepsTheSlot) {
    const AWaveResult r =
            ReadAWave("<AWAVE><Fs24><w>1</w><w>2</w></Fs24><StrongStrength/><Fs8></Fs8></AWAVE>");
    EXPECT_EQ(r.aWave.mWaveParas[1], (Waves{{1}, {2}}));
    EXPECT_EQ(r.aWave.mWaveLengths[1], (Lengths{1, 1}));
    EXPECT_TRUE(r.aWave.mWaveParas[3].empty());
    // One line for StrongStrength and one for Fs8: the self-closing form and the empty pair are
    // the same to the parser.
    EXPECT_EQ(r.lines, (std::vector<LogLine>{Error("No content when parsing Awave"),
                                             Error("No content when parsing Awave")}));
    EXPECT_EQ(r.lines[0].format, "No content when parsing Awave");
}

// A processing instruction without data is the one child that has no content at all. Up to
// libxml2 2.12 its content is null: the wave is skipped with its line. Since 2.13 it is an empty
// text, which reads as one 0.
TEST(AWave, WaveWithoutContentIsSkippedWithALine) {
    const AWaveResult r = ReadAWave("<AWAVE><Fs48><w>1</w><?pi?><w>2</w></Fs48></AWAVE>");
    // LIBXML_VERSION is fixed when the test is compiled, so the branch follows the headers used
    // for the build; 21300 stands for 2.13.0.
    if (LIBXML_VERSION < 21300) {
        EXPECT_EQ(r.aWave.mWaveParas[0], (Waves{{1}, {2}}));
        EXPECT_EQ(r.aWave.mWaveLengths[0], (Lengths{1, 1}));
        EXPECT_EQ(r.lines, (std::vector<LogLine>{Error("No content when parsing Awave")}));
    } else {
        EXPECT_EQ(r.aWave.mWaveParas[0], (Waves{{1}, {0}, {2}}));
        EXPECT_EQ(r.aWave.mWaveLengths[0], (Lengths{1, 1, 1}));
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(AWave, WaveNumFromTheAttributeOrTheFullestSlot) {
    struct Case {
        const char* sections;
        int32_t expected;
    };
    // An attribute that is present wins, even when it is negative or unreadable: "many" gives 0
    // rather than a derived count. Without it the largest slot counts, not the sum: two waves in
    // Fs48 and five in Fs12 give 5, not 7. In the two-section case Fs8 holds 2 + 1 = 3 waves and
    // Fs24 one, so the second section replaces the earlier 4 with 3.
    const Case cases[] = {
            {"<AWAVE/>", 0},
            {"<AWAVE><Fs48><a>1</a><a>1</a></Fs48><Fs12><a>1</a><a>1</a><a>1</a><a>1</a><a>1</a>"
             "</Fs12></AWAVE>",
             5},
            {R"(<AWAVE WAVE_NUM="3"><Fs48><a>1</a><a>1</a><a>1</a><a>1</a><a>1</a></Fs48></AWAVE>)",
             3},
            {R"(<AWAVE WAVE_NUM="-2"/>)", -2},
            {R"(<AWAVE WAVE_NUM="many"/>)", 0},
            {R"(<AWAVE WAVE_NUM="99999999999"/>)", INT32_MAX},
            // Derived over the waves of every AWAVE section so far; the last section decides.
            {R"(<AWAVE WAVE_NUM="4"><Fs8><a>1</a><a>1</a></Fs8></AWAVE>)"
             "<AWAVE><Fs8><a>1</a></Fs8><Fs24><a>1</a></Fs24></AWAVE>",
             3},
            {"<AWAVE><Fs8><a>1</a></Fs8></AWAVE><AWAVE WAVE_NUM=\"7\"/>", 7},
    };
    for (const Case& c : cases) {
        const AWaveResult r = ReadAWave(c.sections);
        EXPECT_EQ(r.aWave.mWaveNum, c.expected) << c.sections;
        EXPECT_TRUE(r.lines.empty()) << c.sections;
    }
}

TEST(AWave, FrequenciesAppendInDocumentOrder) {
    const AWaveResult r = ReadAWave(
            "<AWAVE><AWaveFreq>150,170</AWaveFreq><Fs48><w>1</w></Fs48>"
            "<AWaveFreq>200,\n 210</AWaveFreq><AWaveFreq/></AWAVE><AWAVE><AWaveFreq>1</AWaveFreq>"
            "</AWAVE>");
    // The line break after the comma is skipped before 210, the empty element contributes a single
    // 0, and the second section appends its 1 rather than starting the list again.
    EXPECT_EQ(r.aWave.mAWaveFreq, (std::vector<float>{150, 170, 200, 210, 0, 1}));
    EXPECT_TRUE(r.lines.empty());
}

TEST(AWave, NamesAreCaseSensitive) {
    // Wrong case, an unknown rate, an unknown element and loose text directly under AWAVE are all
    // passed over without a log line, and none of them counts towards mWaveNum.
    const AWaveResult r = ReadAWave(
            "<AWAVE><fs48><w>1</w></fs48><AWAVEFREQ>1</AWAVEFREQ><Fs96><w>1</w></Fs96>"
            "<Other/>text</AWAVE>");
    EXPECT_TRUE(r.aWave.mAWaveFreq.empty());
    for (size_t s = 0; s < 4; ++s) EXPECT_TRUE(r.aWave.mWaveParas[s].empty());
    EXPECT_EQ(r.aWave.mWaveNum, 0);
    EXPECT_TRUE(r.lines.empty());
}

}  // namespace
}  // namespace kel_test
