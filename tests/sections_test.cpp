/*
 * Checks how the LRA, BOUNDARY and AWAVE sections of a vibrator element turn into record members.
 * Most tests pass section text to WithSections, which wraps it in a file with one vibrator, parses
 * it and returns the record. The test for processing instructions and entities builds its own
 * document and compares two complete parse results instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/records.h"

namespace kel_test {
namespace {

// The text goes in unescaped, so it has to be well-formed markup. A parse that fails or gives
// other than one record is reported by ParseOne.
KelVibratorDesc WithSections(const std::string& sections) {
    return ParseOne(Root(R"(<v TYPE="t" PLATFORM="p">)" + sections + "</v>"));
}

// The text is raw XML content, so a case can hold markup such as a comment.
struct ListCase {
    const char* text;
    std::vector<float> expected;
};

// Number lists, read through a boundary list.
TEST(NumberList, FieldsAreSeparatedByCommasOnly) {
    // Each field gives its leading number, or 0 if it has none: "12abc,x,7.5e" splits into three
    // fields that read 12, 0 and 7.5. Spaces and semicolons do not split, so "1 2 3" is one field
    // and the number ends at the first space.
    const ListCase cases[] = {
            {"1,2,3", {1, 2, 3}},
            {"1,2,", {1, 2, 0}},  // a trailing comma adds a 0
            {",5", {0, 5}},
            {"1,,3", {1, 0, 3}},
            {"", {0}},  // n commas give n + 1 numbers
            {"1 2 3", {1}},
            {"1;2", {1}},
            {"  -0.8734 ,\n\t0.0012,\n 1e-3 , 170\n", {-0.8734f, 0.0012f, 1e-3f, 170}},
            {"12abc,x,7.5e", {12, 0, 7.5f}},
            {"+.5,-.25,0x10", {0.5f, -0.25f, 16}},
            {"<!--1,2-->", {0}},  // a comment is no text of its element
    };
    for (const ListCase& c : cases) {
        const KelVibratorDesc d =
                WithSections(std::string("<BOUNDARY><B>") + c.text + "</B></BOUNDARY>");
        // Checked first because at() throws when the key is missing.
        ASSERT_EQ(d.mBoundaryParas.count("B"), 1u) << c.text;
        const std::vector<float>& list = d.mBoundaryParas.at("B");
        EXPECT_EQ(list, c.expected) << '"' << c.text << '"';
        // Sized once from the commas: a spare float would stay in the caller's records.
        EXPECT_EQ(list.capacity(), list.size()) << '"' << c.text << '"';
    }
}

TEST(NumberList, LaterChildrenOfOneNameAppendBehindEarlierOnes) {
    // The three B children are gathered in document order even though A stands between them: 9,
    // then 1 and 2, then 3. The empty C has no comma and so is one empty field, which reads as 0.
    const KelVibratorDesc d =
            WithSections("<BOUNDARY><B>9</B><A>4</A><B>1,2</B><B>3</B><C></C></BOUNDARY>");
    EXPECT_EQ(d.mBoundaryParas.at("B"), (std::vector<float>{9, 1, 2, 3}));
    EXPECT_EQ(d.mBoundaryParas.at("A"), std::vector<float>{4});
    EXPECT_EQ(d.mBoundaryParas.at("C"), std::vector<float>{0});
}

TEST(NumberList, OutOfRangeValuesBecomeInfinityOrZero) {
    // 1e39 is above the largest float, about 3.4e38, and 1e-50 is below the smallest subnormal,
    // about 1.4e-45. The words inf and nan are read as numbers too.
    const KelVibratorDesc d = WithSections("<BOUNDARY><B>1e39,-1e39,1e-50,inf,nan</B></BOUNDARY>");
    const std::vector<float>& b = d.mBoundaryParas.at("B");
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(b[1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(b[2], 0.0f);
    EXPECT_EQ(b[3], std::numeric_limits<float>::infinity());
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(b[4]));
}

// An LRA parameter's whole text is one field.
TEST(LraSection, EachParameterReadsItsLeadingNumber) {
    // Unlike in a boundary list, a comma merely ends the number here: "1,2" gives 1 and the 2 is
    // dropped.
    const std::pair<const char*, float> cases[] = {
            {"170", 170.0f}, {"0.5", 0.5f},           {"12abc", 12.0f},
            {"abc", 0.0f},   {" 7.5 ", 7.5f},         {"1,2", 1.0f},
            {"", 0.0f},      {"\n  -3e2\n", -300.0f}, {"<!--5-->", 0.0f},
    };
    for (const auto& [text, expected] : cases) {
        const KelVibratorDesc d = WithSections(std::string("<LRA><A>") + text + "</A></LRA>");
        ASSERT_EQ(d.mLraParas.size(), 1u);
        EXPECT_EQ(d.mLraParas.at("A"), expected) << '"' << text << '"';
    }
    EXPECT_EQ(WithSections("<LRA><A>1e39</A></LRA>").mLraParas.at("A"),
              std::numeric_limits<float>::infinity());
}

// A later section replaces the whole map instead of merging into it, so B is gone after a second
// LRA that holds only A, and an empty LRA clears everything. Within one section a repeated name
// overwrites: 1, then 2, leaves 2.
TEST(LraSection, TheLastSectionAndTheLastParameterOfANameWin) {
    EXPECT_EQ(WithSections("<LRA><A>170</A><B>0.5</B></LRA>").mLraParas,
              (std::map<std::string, float>{{"A", 170}, {"B", 0.5f}}));
    EXPECT_EQ(WithSections("<LRA><A>170</A><B>0.5</B></LRA><LRA><A>150</A></LRA>").mLraParas,
              (std::map<std::string, float>{{"A", 150}}));
    EXPECT_TRUE(WithSections("<LRA><A>170</A></LRA><LRA/>").mLraParas.empty());
    EXPECT_EQ(WithSections("<LRA><A>1</A><A>2</A></LRA>").mLraParas,
              (std::map<std::string, float>{{"A", 2}}));
}

// Appending under one name works only inside a section; a new BOUNDARY starts from an empty map,
// so X does not survive.
TEST(BoundarySection, TheLastSectionWins) {
    EXPECT_EQ(WithSections("<BOUNDARY><X>1</X></BOUNDARY><BOUNDARY><Y>2</Y></BOUNDARY>")
                      .mBoundaryParas,
              (std::map<std::string, std::vector<float>>{{"Y", {2}}}));
    EXPECT_TRUE(WithSections("<BOUNDARY><X>1</X></BOUNDARY><BOUNDARY/>").mBoundaryParas.empty());
}

TEST(Sections, MapsAreOrderedByNameNotByDocument) {
    // std::string keys compare by character code, which puts uppercase before lowercase: b comes
    // first in the document but last in the map.
    const KelVibratorDesc d = WithSections("<LRA><b>1</b><A>2</A><B>3</B></LRA>");
    std::vector<std::string> keys;
    for (const auto& entry : d.mLraParas) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "b"}));
}

TEST(Sections, SectionsOfDifferentKindsDoNotTouchEachOther) {
    // The second LRA still replaces the first with other sections in between, while X keeps both
    // of its numbers.
    const KelVibratorDesc d = WithSections(
            "<BOUNDARY><X>1,2</X></BOUNDARY><LRA><A>3</A></LRA><AWAVE/><LRA><A>4</A></LRA>");
    EXPECT_EQ(d.mLraParas, (std::map<std::string, float>{{"A", 4}}));
    EXPECT_EQ(d.mBoundaryParas, (std::map<std::string, std::vector<float>>{{"X", {1, 2}}}));
}

// Text and comments directly inside a section are children too and are keyed by libxml2's
// names for them; a CDATA section has no name and is skipped.
TEST(Sections, NonElementChildrenAreKeyedByTheirNodeNames) {
    // In LRA the comment's text " 5 " reads as 5 and "bare" as 0, while the CDATA 9 leaves no
    // entry. In BOUNDARY the comment " x " is one field without a number, hence a list holding a
    // single 0.
    const KelVibratorDesc d = WithSections(
            "<LRA><!-- 5 -->bare<![CDATA[9]]><A>1</A></LRA>"
            "<BOUNDARY><![CDATA[7]]><!-- x --></BOUNDARY>");
    EXPECT_EQ(d.mLraParas, (std::map<std::string, float>{{"A", 1}, {"comment", 5}, {"text", 0}}));
    EXPECT_EQ(d.mBoundaryParas, (std::map<std::string, std::vector<float>>{{"comment", {0}}}));
}

// Only elements are sections, frequencies or strength slots: a processing instruction or an entity
// reference named like one is passed over, so that each file reads as it does without them.
TEST(Sections, OnlyElementsAreSectionsOrAWaveParts) {
    struct Case {
        const char* with;
        const char* without;
    };
    // The lookalikes follow the real elements on purpose: since the last section wins, taking
    // <?LRA x?> for a section would replace the map that holds A.
    const Case cases[] = {
            {"<LRA><A>170</A></LRA><?LRA x?>", "<LRA><A>170</A></LRA>"},
            {"<BOUNDARY><B>1,2</B></BOUNDARY><?BOUNDARY 3?>", "<BOUNDARY><B>1,2</B></BOUNDARY>"},
            {R"(<AWAVE WAVE_NUM="2"><Fs8><w>1</w></Fs8></AWAVE><?AWAVE?>)",
             R"(<AWAVE WAVE_NUM="2"><Fs8><w>1</w></Fs8></AWAVE>)"},
            {"<AWAVE><Fs48><w>1</w></Fs48><?Fs8?><?AWaveFreq 9?><?StrongStrength 1,2?></AWAVE>",
             "<AWAVE><Fs48><w>1</w></Fs48></AWAVE>"},
            {R"(<LRA><A>170</A></LRA>&LRA;<BOUNDARY><B>1</B></BOUNDARY>&BOUNDARY;)"
             R"(<AWAVE WAVE_NUM="2"><Fs48><w>1</w></Fs48>&AWaveFreq;&Fs8;</AWAVE>&AWAVE;)",
             R"(<LRA><A>170</A></LRA><BOUNDARY><B>1</B></BOUNDARY>)"
             R"(<AWAVE WAVE_NUM="2"><Fs48><w>1</w></Fs48></AWAVE>)"},
    };
    // The entities must be declared in a DOCTYPE ahead of the root element, which Root has no
    // place for. Both variants get the same prologue, so it cannot cause a difference between
    // them.
    const auto read = [](const std::string& sections) {
        return ParseXml(
                "<?xml version=\"1.0\"?>\n<!DOCTYPE vibrators [<!ENTITY LRA \"5\">"
                "<!ENTITY BOUNDARY \"6\"><!ENTITY AWAVE \"7\"><!ENTITY AWaveFreq \"8\">"
                "<!ENTITY Fs8 \"9\">]>\n<vibrators><v TYPE=\"t\" PLATFORM=\"p\">" +
                sections + "</v></vibrators>\n");
    };
    for (const Case& c : cases) {
        const ParseResult with = read(c.with);
        const ParseResult without = read(c.without);
        ASSERT_EQ(with.descs.size(), 1u) << c.with;
        ASSERT_EQ(without.descs.size(), 1u) << c.without;
        std::string difference;
        EXPECT_TRUE(SameRecord(with.descs[0], without.descs[0], &difference))
                << c.with << ": " << difference;
        // Comparing the log as well catches a lookalike that leaves the record alone but causes an
        // extra message.
        EXPECT_EQ(WithoutProgress(with.lines), WithoutProgress(without.lines)) << c.with;
    }
}

TEST(Sections, NoSectionLeavesTheMapsEmptyAndFourSlots) {
    const KelVibratorDesc d = WithSections("");
    EXPECT_TRUE(d.mLraParas.empty());
    EXPECT_TRUE(d.mBoundaryParas.empty());
    EXPECT_EQ(d.mAWaveDesc.mWaveLengths.size(), 4u);
    EXPECT_EQ(d.mAWaveDesc.mWaveParas.size(), 4u);
}

}  // namespace
}  // namespace kel_test
