#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace kel_test {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Sets libxml2's blank-text default and returns what it was.
int SetKeepBlanks(int value) {
    return xmlKeepBlanksDefault(value);
}
#pragma GCC diagnostic pop

std::string Parse(const std::string& path) {
    return "ParseSingleVibratorDesc parse:" + path;
}

TEST(Loader, MissingPathIsRejectedBeforeTheParser) {
    std::vector<KelVibratorDesc> descs(1);
    descs[0].mType = "kept";
    SetKeepBlanks(1);
    TakeLogLines();
    EXPECT_EQ(ParseSingleVibratorDesc(descs, "/nonexistent/vibrator.xml"), -14);
    EXPECT_EQ(TakeLogLines(),
              (std::vector<LogLine>{
                      Error("ParseSingleVibratorDesc path:/nonexistent/vibrator.xml,is invalid")}));
    ASSERT_EQ(descs.size(), 1u);
    EXPECT_EQ(descs[0].mType, "kept");
    EXPECT_EQ(SetKeepBlanks(1), 1) << "the blank-text default must be left alone";
}

TEST(Loader, ParsingSwitchesOffTheBlankTextDefaultForGood) {
    SetKeepBlanks(1);
    ParseXml(Root(R"(<v TYPE="a" PLATFORM="p"/>)"));
    EXPECT_EQ(SetKeepBlanks(1), 0);
}

// Files the XML parser yields no document for: status -2, the progress line and the failure.
TEST(Loader, UnparseableFilesGiveMinusTwo) {
    const std::string cases[] = {
            "",                                       // empty file
            "<vibrators><v TYPE=\"a\"></vibrators>",  // not well-formed
            "not xml at all",
            std::string("\x00\x01\xff\xfe<\x00>", 7),         // binary garbage with NUL bytes
            "<vibrators><v TYPE=\"\xff\xfe\"/></vibrators>",  // invalid UTF-8
    };
    for (const std::string& xml : cases) {
        const TempFile file(xml);
        const ParseResult result = ParseFile(file.path());
        EXPECT_EQ(result.status, -2) << xml;
        EXPECT_TRUE(result.descs.empty());
        EXPECT_EQ(result.lines,
                  (std::vector<LogLine>{Error(Parse(file.path())),
                                        Error("ParseSingleVibratorDesc xml file open failed!")}));
    }
}

TEST(Loader, DirectoryGivesMinusTwo) {
    const ParseResult result = ParseFile(DataPath(""));
    EXPECT_EQ(result.status, -2);
    EXPECT_TRUE(result.descs.empty());
}

TEST(Loader, RootWithoutChildrenGivesNoRecordAndOnlyTheProgressLine) {
    const TempFile file("<vibrators/>");
    const ParseResult result = ParseFile(file.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.descs.empty());
    EXPECT_EQ(result.lines, (std::vector<LogLine>{Error(Parse(file.path()))}));
}

TEST(Loader, ElementWithoutTypeEndsTheFileAndKeepsEarlierRecords) {
    const ParseResult result = ParseXml(Root(R"(
        <v TYPE="first" PLATFORM="p"/>
        <v PLATFORM="p"/>
        <v TYPE="third" PLATFORM="p"/>)"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 1u);
    EXPECT_EQ(result.descs[0].mType, "first");
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{
                      Info("ParsePerVibrator : mType = first"),
                      Info("ParsePerVibrator : mPlatform = p"),
                      Error("ParsePerVibrator cannot find TYPE prop"),
                      Error("ParseSingleVibratorDesc parsing break, result may not complete")}));
}

// Comments, processing instructions, CDATA and stray text between vibrators are passed over.
TEST(Loader, NonElementChildrenOfTheRootArePassedOver) {
    const ParseResult result = ParseXml(Root(R"(<!-- first vibrator -->
        <v TYPE="a" PLATFORM="p"/>
        <?tool hint?>
        stray text
        <![CDATA[ raw ]]>
        <v TYPE="b" PLATFORM="p"/>
        <!-- end -->)"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 2u);
    EXPECT_EQ(result.descs[0].mType, "a");
    EXPECT_EQ(result.descs[1].mType, "b");
    for (const LogLine& line : result.lines) {
        EXPECT_TRUE(line.priority == 4 || line.format == "%s parse:%s") << line;
    }
}

TEST(Loader, NamesOfRootAndVibratorElementsDoNotMatter) {
    const ParseResult a = ParseXml(R"(<r><x TYPE="t" PLATFORM="p"/><y TYPE="u"/></r>)");
    const ParseResult b = ParseXml(R"(<other><vib TYPE="t" PLATFORM="p"/><z TYPE="u"/></other>)");
    ASSERT_EQ(a.descs.size(), 2u);
    ASSERT_EQ(b.descs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a.descs[i].mType, b.descs[i].mType);
        EXPECT_EQ(a.descs[i].mPlatform, b.descs[i].mPlatform);
    }
}

TEST(Loader, AppendsBehindExistingRecordsAndNeverDeduplicates) {
    const TempFile file(Root(R"(
        <v TYPE="a" PLATFORM="p"/>
        <v TYPE="b" PLATFORM="p"/>)"));
    std::vector<KelVibratorDesc> descs(2);
    descs[0].mType = "caller0";
    descs[1].mType = "caller1";
    descs[1].mLraParas["K"] = 1.0f;
    EXPECT_EQ(ParseSingleVibratorDesc(descs, file.path().c_str()), 0);
    EXPECT_EQ(ParseSingleVibratorDesc(descs, file.path().c_str()), 0);
    std::vector<std::string> types;
    for (const KelVibratorDesc& d : descs) types.push_back(d.mType);
    EXPECT_EQ(types, (std::vector<std::string>{"caller0", "caller1", "a", "b", "a", "b"}));
    EXPECT_EQ(descs[1].mLraParas.at("K"), 1.0f);
    TakeLogLines();
}

// Neither an external entity nor an external DTD is loaded: their content reaches no record,
// also when another user of libxml2 in the process has asked for both by default.
void ExpectExternalContentUnread() {
    const ParseResult result = ParseFile(DataPath("external_entity.xml"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorDesc& desc = result.descs[0];
    EXPECT_EQ(desc.mPlatform, "INVALID") << "default from the external DTD was applied";
    ASSERT_EQ(desc.mLraParas.count("F0"), 1u);
    EXPECT_EQ(desc.mLraParas.at("F0"), 0.0f) << "the external entity was read";
    ASSERT_EQ(desc.mBoundaryParas.count("B"), 1u);
    EXPECT_EQ(desc.mBoundaryParas.at("B"), std::vector<float>{0.0f});
    for (const LogLine& line : result.lines) {
        EXPECT_EQ(line.text.find("4242"), std::string::npos) << line;
    }
}

TEST(Loader, ExternalEntitiesAndDtdsAreNotLoaded) {
    ExpectExternalContentUnread();
}

TEST(Loader, ProcessWideEntityDefaultsDoNotApply) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const int substitute = xmlSubstituteEntitiesDefault(1);
    const int loadDtd = xmlLoadExtDtdDefaultValue;
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    ExpectExternalContentUnread();
    xmlLoadExtDtdDefaultValue = loadDtd;
    xmlSubstituteEntitiesDefault(substitute);
#pragma GCC diagnostic pop
}

}  // namespace
}  // namespace kel_test
