/*
 * Checks the batch entry ParseVibratorDesc against real temporary files: which records it appends,
 * what it logs and what it returns. Types turns a list of paths into entries, and TypesOf reduces
 * the records read to their mType values so that order can be compared. Captured log lines outlast
 * a call, so each test calls TakeLogLines once before the parse to drop older lines and again
 * after it to collect its own.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace kel_test {
namespace {

// Marks both ends of each entry with values that differ by index, 1 and 101 for the first, so a
// write to the caller's bytes or a swap of entries shows up.
std::vector<VibratorTypeInfo> Types(const std::vector<std::string>& paths) {
    std::vector<VibratorTypeInfo> types(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        types[i].mDescPath = paths[i];
        types[i].mCallerHead[0] = static_cast<uint8_t>(i + 1);
        types[i].mCallerTail[23] = static_cast<uint8_t>(i + 101);
    }
    return types;
}

std::vector<std::string> TypesOf(const std::vector<KelVibratorDesc>& descs) {
    std::vector<std::string> types;
    for (const KelVibratorDesc& d : descs) types.push_back(d.mType);
    return types;
}

TEST(BatchEntry, EmptyListOnlyLogsTheCount) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // xmlKeepBlanksDefault returns the previous setting, so the second call both reads the value
    // and proves that the empty batch left this global at 1.
    xmlKeepBlanksDefault(1);
    std::vector<KelVibratorDesc> descs(1);
    TakeLogLines();
    EXPECT_EQ(ParseVibratorDesc(descs, {}), 0);
    EXPECT_EQ(xmlKeepBlanksDefault(1), 1);
#pragma GCC diagnostic pop
    const std::vector<LogLine> lines = TakeLogLines();
    EXPECT_EQ(lines, (std::vector<LogLine>{Info("ParseVibratorDesc,vibratorTypes size:0\n")}));
    // An EXPECT failure does not stop the test, so this guards the index below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].format, "%s,vibratorTypes size:%zu\n");
    EXPECT_EQ(descs.size(), 1u);
}

TEST(BatchEntry, ReadsEveryFileInListOrderWhateverFails) {
    const TempFile first(Root(R"(<v TYPE="a1" PLATFORM="p"/><v TYPE="a2" PLATFORM="p"/>)"));
    const TempFile stops(Root(R"(<v TYPE="b1" PLATFORM="p"/><v/><v TYPE="b3" PLATFORM="p"/>)"));
    const TempFile malformed("<vibrators><v TYPE=\"x\"></vibrators>");
    const TempFile last(Root(R"(<v TYPE="c1" PLATFORM="p"/>)"));
    // The list ends in a failing file too: the status is no file's.
    const std::vector<VibratorTypeInfo> types =
            Types({first.path(), "/nonexistent/vib.xml", stops.path(), malformed.path(),
                   last.path(), first.path(), "/nonexistent/vib.xml"});

    std::vector<KelVibratorDesc> descs(1);
    descs[0].mType = "caller";
    TakeLogLines();
    EXPECT_EQ(ParseVibratorDesc(descs, types), 0);
    // The second file stops at its bare v element, keeping b1 but never reaching b3; the first
    // file, listed twice, is read twice.
    EXPECT_EQ(TypesOf(descs),
              (std::vector<std::string>{"caller", "a1", "a2", "b1", "c1", "a1", "a2"}));

    const std::vector<LogLine> lines = TakeLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Info("ParseVibratorDesc,vibratorTypes size:7\n"));
    int invalid = 0;
    int openFailed = 0;
    for (const LogLine& line : lines) {
        invalid += line.text == "ParseSingleVibratorDesc path:/nonexistent/vib.xml,is invalid";
        openFailed += line.text == "ParseSingleVibratorDesc xml file open failed!";
    }
    // The missing path is listed twice, while the malformed file accounts for the single open
    // failure.
    EXPECT_EQ(invalid, 2);
    EXPECT_EQ(openFailed, 1);

    // The caller's own bytes of each entry are left alone.
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].mCallerHead[0], i + 1);
        EXPECT_EQ(types[i].mCallerTail[23], i + 101);
    }
}

// A path with a NUL byte names no file, wherever the byte is: read as a C string, it would name the
// file before the NUL.
TEST(BatchEntry, APathWithANulByteNamesNoFile) {
    const TempFile file(Root(R"(<v TYPE="a" PLATFORM="p"/>)"));
    // The explicit length keeps the leading NUL, where std::string would otherwise end the
    // literal.
    for (const std::string& path :
         {file.path() + std::string("\0/../b.xml", 9), file.path() + std::string(1, '\0')}) {
        SCOPED_TRACE(path.back() == '\0' ? "the last byte" : "a byte within");
        std::vector<KelVibratorDesc> descs;
        TakeLogLines();
        EXPECT_EQ(ParseVibratorDesc(descs, Types({path})), 0);
        EXPECT_TRUE(descs.empty());
        EXPECT_EQ(TakeLogLines(),
                  (std::vector<LogLine>{
                          Info("ParseVibratorDesc,vibratorTypes size:1\n"),
                          Error("ParseSingleVibratorDesc path:" + file.path() + ",is invalid")}));
    }
}

}  // namespace
}  // namespace kel_test
