// Files made to hurt the reader: each must end with its status and lines, within a generous
// bound on time and memory, and leave the records already in the output vector as they were.
// Large inputs are generated here; none is committed.
#include <gtest/gtest.h>
#include <libxml/xmlversion.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reader/xml.h"
#include "support/fixture.h"
#include "support/records.h"

namespace kel_test {
namespace {

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string Repeat(const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// libxml2 2.11 and later refuse at parse a document whose entity references would expand to more
// than 1 MB and to more than five times the bytes read before them: status -2, no record. Earlier
// versions read such a document, and the library's own bound holds each value.
constexpr bool kRefusedAtParse = LIBXML_VERSION >= 21100;

// `xml` with comments behind its document type declaration, a quarter of the bytes its references
// expand to: every libxml2 reads it, and only the library's bound holds the values.
std::string PaddedFor(size_t expanded, const std::string& xml) {
    const size_t at = xml.find("]>\n") + 3;
    std::string padding;
    for (size_t left = expanded / 4; left > 0;) {
        const size_t piece = std::min<size_t>(left, 1000000);  // a comment's limit is 10 MB
        padding += "<!--" + std::string(piece, ' ') + "-->\n";
        left -= piece;
    }
    return xml.substr(0, at) + padding + xml.substr(at);
}

constexpr size_t kEntityBytes = 100000;

// 101 references to k, declared by EntityK: 10,100,000 bytes once expanded, just beyond the bound.
constexpr size_t kBigBytes = 101 * kEntityBytes;
const std::string& Big() {
    static const std::string references = Repeat("&k;", 101);
    return references;
}

std::string EntityK(char fill) {
    return "<!ENTITY k \"" + std::string(kEntityBytes, fill) + "\">";
}

std::string BillionLaughs() {
    std::string dtd = "<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"" +
               Repeat("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE v [" + dtd + "]>\n" +
           "<vibrators><v TYPE=\"a\" PLATFORM=\"p\"><LRA><A>&lol9;</A></LRA></v></vibrators>\n";
}

// References to 100 KB in one list.
std::string BlowUpInAListOf(size_t references) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY e \"" + Repeat("1,", kEntityBytes / 2) +
           "\">]>\n<vibrators><v TYPE=\"a\" PLATFORM=\"p\"><BOUNDARY><B>" +
           Repeat("&e;", references) + "</B><C>1,2</C></BOUNDARY></v></vibrators>\n";
}

// 160 KB that make xmlNodeGetContent build 2 GB: 20,000 references.
std::string BlowUpInAList() {
    return BlowUpInAListOf(20000);
}

// Just beyond the bound, in a file large enough for every libxml2.
std::string PaddedBlowUpInAList() {
    return PaddedFor(kBigBytes, BlowUpInAListOf(101));
}

// An over-long expansion in every place a value is read.
std::string BlowUpEverywhere() {
    const std::string& big = Big();
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE v [" + EntityK('7') + "]>\n<vibrators>\n" +
           "<v TYPE=\"a\" PLATFORM=\"" + big + "\">\n" + "  <LRA><A>" + big +
           "</A><B>3</B></LRA>\n" + "  <AWAVE>\n" + "    <AWaveFreq>" + big + "</AWaveFreq>\n" +
           "    <Fs48><w>" + big + "</w><w LENGTH=\"" + big + "\">1,2</w></Fs48>\n" +
           "  </AWAVE>\n" + "</v>\n" + "<v TYPE=\"" + big + "\" PLATFORM=\"p\"/>\n" +
           "</vibrators>\n";
}

// One entity whose own expansion passes the bound, each value referencing it once: 10,000,002
// bytes from an input large enough for libxml2's amplification check.
std::string OneEntityPastTheBound() {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY k \"" + std::string(5000001, '7') +
           "\"><!ENTITY big \"&k;&k;\">]>\n<vibrators><v TYPE=\"a\" PLATFORM=\"&big;\">" +
           "<BOUNDARY><Over>&big;</Over><C>1,2</C></BOUNDARY></v></vibrators>\n";
}

// Six values beyond the bound, in a file large enough for every libxml2.
std::string PaddedBlowUpEverywhere() {
    return PaddedFor(6 * kBigBytes, BlowUpEverywhere());
}

// Entities for waves of many bytes: a holds 1,000 bytes, b 100 references to a.
const std::string& WaveEntities() {
    static const std::string entities = "<!ENTITY a \"1" + std::string(999, ' ') +
                                        "\"><!ENTITY b \"" + Repeat("&a;", 100) + "\">";
    return entities;
}

// 64 KB whose waves would expand to 2 GB, each within the bound of one value: 9,900,000 bytes
// from 99 references to b. A wave of 1,000 bytes, which the budget left after ten of them would
// hold, and a plain wave end it.
constexpr size_t kBudgetWaveBytes = 9900000;

std::string WavesBeyondTheBudget(size_t* waves) {
    const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE v [" + WaveEntities() +
                             "]>\n<vibrators><v TYPE=\"a\" PLATFORM=\"p\"><AWAVE><Fs48>";
    const std::string tail = "<w>&a;</w><w LENGTH=\"2\">5,6</w></Fs48></AWAVE></v></vibrators>\n";
    const std::string wave = "<w>" + Repeat("&b;", 99) + "</w>";
    const size_t count = (65536 - head.size() - tail.size()) / wave.size();
    if (waves != nullptr) *waves = count;
    return head + Repeat(wave, count) + tail;
}

// Ten waves of exactly the bound, 10,000,000 bytes from 100 references to b each: together exactly
// the document's budget. Padded only where libxml2 would refuse it: the padding costs more than
// the reading.
constexpr size_t kWavesAtTheBudget = 10;

std::string WavesAtTheBudget() {
    const std::string wave = "<w>" + Repeat("&b;", 100) + "</w>";
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE v [" + WaveEntities() +
                            "]>\n<vibrators><v TYPE=\"a\" PLATFORM=\"p\"><AWAVE><Fs48>" +
                            Repeat(wave, kWavesAtTheBudget) + "</Fs48></AWAVE></v></vibrators>\n";
    return kRefusedAtParse ? PaddedFor(kel::kMaxExpandedDocument, xml) : xml;
}

std::string DeepNesting() {
    return "<vibrators><v TYPE=\"a\" PLATFORM=\"p\">" + Repeat("<n>", 300) + Repeat("</n>", 300) +
           "</v></vibrators>";
}

std::string TextOverTenMegabytes() {
    return "<vibrators><v TYPE=\"a\" PLATFORM=\"p\"><AWAVE><Fs48><w>" + Repeat("1,", 5500000) +
           "</w></Fs48></AWAVE></v></vibrators>";
}

std::string BinaryGarbage() {
    std::string bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(i % 7 == 0 ? 0 : state >> 24);
    }
    return bytes;
}

std::string InvalidUtf8() {
    return "<vibrators><v TYPE=\"\xc3\x28\" PLATFORM=\"\xff\xfe\xfd\"/></vibrators>";
}

const std::string& SeveralMegabytes() {
    static const std::string value(5000000, 'p');
    return value;
}

std::string AttributeOfSeveralMegabytes() {
    return "<vibrators><v TYPE=\"a\" PLATFORM=\"" + SeveralMegabytes() + "\"/></vibrators>";
}

constexpr size_t kManyVibrators = 100000;

std::string ManyVibrators() {
    return "<vibrators>\n" + Repeat("<v TYPE=\"v\" PLATFORM=\"p\"/>\n", kManyVibrators) +
           "</vibrators>\n";
}

// The waves within the budget are read; each further one has its "No content" line, and so has
// the small wave behind them.
std::vector<LogLine> BudgetLines() {
    size_t waves = 0;
    (void)WavesBeyondTheBudget(&waves);
    std::vector<LogLine> lines{Info("ParsePerVibrator : mType = a"),
                               Info("ParsePerVibrator : mPlatform = p")};
    const size_t withinBudget = kel::kMaxExpandedDocument / kBudgetWaveBytes;
    for (size_t i = withinBudget; i < waves + 1; ++i) {
        lines.push_back(Error("No content when parsing Awave"));
    }
    return lines;
}

std::vector<LogLine> NoDocument() {
    return {Error("ParseSingleVibratorDesc xml file open failed!")};
}

struct HostileFile {
    const char* name;
    std::string (*content)();  // null: `path` names what is read
    std::string path;
    int32_t status;
    size_t records;              // appended
    std::vector<LogLine> lines;  // behind the progress line
};

// A file of entity references as it reads where libxml2 refuses it at parse.
HostileFile ReadUnlessRefusedAtParse(HostileFile file) {
    if (kRefusedAtParse) {
        file.status = -2;
        file.records = 0;
        file.lines = NoDocument();
    }
    return file;
}

std::vector<HostileFile> HostileFiles() {
    std::vector<LogLine> many;
    for (size_t i = 0; i < kManyVibrators; ++i) {
        many.push_back(Info("ParsePerVibrator : mType = v"));
        many.push_back(Info("ParsePerVibrator : mPlatform = p"));
    }
    const std::vector<LogLine> listLines = {Info("ParsePerVibrator : mType = a"),
                                            Info("ParsePerVibrator : mPlatform = p")};
    const std::vector<LogLine> everywhereLines = {
            Info("ParsePerVibrator : mType = a"),
            Error("ParsePerVibrator cannot find platform prop"),
            Error("No content in AWaveFreq"),
            Error("No content when parsing Awave"),
            Error("ParsePerVibrator cannot find TYPE prop"),
            Error("ParseSingleVibratorDesc parsing break, result may not complete")};
    return {
            // Nested entities: every libxml2 refuses them at parse.
            {"billion laughs", BillionLaughs, "", -2, 0, NoDocument()},
            ReadUnlessRefusedAtParse(
                    {"entity blow-up in a list", BlowUpInAList, "", 0, 1, listLines}),
            {"entity blow-up in a list, padded", PaddedBlowUpInAList, "", 0, 1, listLines},
            ReadUnlessRefusedAtParse(
                    {"entity blow-up everywhere", BlowUpEverywhere, "", 0, 1, everywhereLines}),
            {"entity blow-up everywhere, padded", PaddedBlowUpEverywhere, "", 0, 1,
             everywhereLines},
            {"one entity past the bound",
             OneEntityPastTheBound,
             "",
             0,
             1,
             {Info("ParsePerVibrator : mType = a"),
              Error("ParsePerVibrator cannot find platform prop")}},
            {"external entity naming a local file",
             nullptr,
             DataPath("external_entity.xml"),
             0,
             1,
             {Info("ParsePerVibrator : mType = vib"),
              Error("ParsePerVibrator cannot find platform prop")}},
            ReadUnlessRefusedAtParse({"64 KB of waves beyond the document's budget",
                                      [] { return WavesBeyondTheBudget(nullptr); }, "", 0, 1,
                                      BudgetLines()}),
            {"nesting deeper than the parser allows", DeepNesting, "", -2, 0, NoDocument()},
            {"text over 10 MB", TextOverTenMegabytes, "", -2, 0, NoDocument()},
            {"binary garbage and NUL bytes", BinaryGarbage, "", -2, 0, NoDocument()},
            {"invalid UTF-8", InvalidUtf8, "", -2, 0, NoDocument()},
            {"attribute of several megabytes",
             AttributeOfSeveralMegabytes,
             "",
             0,
             1,
             {Info("ParsePerVibrator : mType = a"),
              Info("ParsePerVibrator : mPlatform = " + SeveralMegabytes())}},
            {"100,000 vibrator elements", ManyVibrators, "", 0, kManyVibrators, many},
            {"a directory",
             nullptr,
             DataPath(""),
             -2,
             0,
             {Error("ParseSingleVibratorDesc xml file open failed!"),
              Error("ParseSingleVibratorDesc cannot read " + DataPath("") +
                    ": not a regular file")}},
            {"an empty file", [] { return std::string(); }, "", -2, 0, NoDocument()},
    };
}

KelVibratorDesc CallersRecord() {
    KelVibratorDesc desc;
    desc.mType = "caller";
    desc.mLraParas = {{"F0", 170.0f}};
    desc.mBoundaryParas = {{"B", {1.0f, 2.0f}}};
    desc.mAWaveDesc.mWaveLengths[1] = {2.0f};
    desc.mAWaveDesc.mWaveParas[1] = {{0.5f, -0.5f}};
    return desc;
}

TEST(HostileFiles, EndWithTheirStatusAndLinesWithinBounds) {
    const double seconds = 10 * Slowdown();
    constexpr long kMemoryRiseKiB = 1024 * 1024;
    for (const HostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.name);
        std::vector<KelVibratorDesc> descs{CallersRecord()};
        std::string path = file.path;
        std::unique_ptr<TempFile> temp;
        if (file.content != nullptr) {
            temp = std::make_unique<TempFile>(file.content());
            path = temp->path();
        }
        const long peakBefore = PeakRssKiB();
        TakeLogLines();
        const auto start = std::chrono::steady_clock::now();
        const int32_t status = ParseSingleVibratorDesc(descs, path.c_str());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const std::vector<LogLine> lines = TakeLogLines();

        EXPECT_LT(took.count(), seconds);
        EXPECT_LT(PeakRssKiB() - peakBefore, kMemoryRiseKiB);
        EXPECT_EQ(status, file.status);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), Error("ParseSingleVibratorDesc parse:" + path));
        const std::vector<LogLine> rest(lines.begin() + 1, lines.end());
        if (file.lines.size() < 100) {
            EXPECT_EQ(rest, file.lines);
        } else {
            EXPECT_TRUE(rest == file.lines)
                    << rest.size() << " lines, " << file.lines.size() << " expected";
        }
        ASSERT_EQ(descs.size(), 1 + file.records);
        std::string difference;
        EXPECT_TRUE(SameRecord(descs[0], CallersRecord(), &difference)) << difference;
    }
}

// Over the bound, a value reads as absent, as a missing text or attribute does: the rest of the
// element reads as before. The unpadded files only where libxml2 reads them.
TEST(HostileFiles, OverlongExpansionsReadAsAbsent) {
    std::vector<std::string> lists = {PaddedBlowUpInAList()};
    std::vector<std::string> everywheres = {PaddedBlowUpEverywhere()};
    if (!kRefusedAtParse) {
        lists.push_back(BlowUpInAList());
        everywheres.push_back(BlowUpEverywhere());
    }
    for (const std::string& xml : lists) {
        ParseResult list = ParseXml(xml);
        ASSERT_EQ(list.descs.size(), 1u);
        EXPECT_EQ(list.descs[0].mBoundaryParas,
                  (std::map<std::string, std::vector<float>>{{"C", {1.0f, 2.0f}}}));
    }
    for (const std::string& xml : everywheres) {
        ParseResult everywhere = ParseXml(xml);
        ASSERT_EQ(everywhere.descs.size(), 1u);
        const KelVibratorDesc& desc = everywhere.descs[0];
        EXPECT_EQ(desc.mPlatform, "INVALID");
        EXPECT_EQ(desc.mLraParas, (std::map<std::string, float>{{"B", 3.0f}}));
        EXPECT_TRUE(desc.mAWaveDesc.mAWaveFreq.empty());
        // The second wave keeps its numbers; its LENGTH reads as absent, so it counts them.
        EXPECT_EQ(desc.mAWaveDesc.mWaveLengths[0], std::vector<float>{2.0f});
        EXPECT_EQ(desc.mAWaveDesc.mWaveParas[0], (std::vector<std::vector<float>>{{1.0f, 2.0f}}));
        EXPECT_EQ(desc.mAWaveDesc.mWaveNum, 1);
    }

    ParseResult once = ParseXml(OneEntityPastTheBound());
    ASSERT_EQ(once.descs.size(), 1u);
    EXPECT_EQ(once.descs[0].mPlatform, "INVALID");
    EXPECT_EQ(once.descs[0].mBoundaryParas,
              (std::map<std::string, std::vector<float>>{{"C", {1.0f, 2.0f}}}));
}

// A file of 64 KB builds at most the document's budget: as many waves as it holds, each further
// one reads as absent, and so does a small one that would fit what is left, since a budget once
// refused stays spent; a wave that needs no expansion reads as ever.
TEST(HostileFiles, ExpansionsBeyondTheDocumentsBudgetReadAsAbsent) {
    size_t waves = 0;
    const std::string file = WavesBeyondTheBudget(&waves);
    ASSERT_LE(file.size(), 65536u);
    ASSERT_GT(waves * kBudgetWaveBytes, 20 * kel::kMaxExpandedDocument);
    const ParseResult result = ParseXml(file);
    if (kRefusedAtParse) {
        // This libxml2 refuses the file at parse for its amplification, before any value is read.
        EXPECT_EQ(result.status, -2);
        EXPECT_TRUE(result.descs.empty());
        return;
    }
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorAWaveDesc& aWave = result.descs[0].mAWaveDesc;
    const size_t withinBudget = kel::kMaxExpandedDocument / kBudgetWaveBytes;
    EXPECT_EQ(withinBudget, 10u);
    std::vector<std::vector<float>> expected(withinBudget, std::vector<float>{1.0f});
    expected.push_back({5.0f, 6.0f});
    EXPECT_EQ(aWave.mWaveParas[0], expected);
    std::vector<float> lengths(withinBudget, 1.0f);
    lengths.push_back(2.0f);
    EXPECT_EQ(aWave.mWaveLengths[0], lengths);
}

// The budget holds its last byte: ten waves of the bound are read, the tenth spending it all.
TEST(HostileFiles, ExpansionsUpToTheDocumentsBudgetAreRead) {
    const ParseResult result = ParseXml(WavesAtTheBudget());
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorAWaveDesc& aWave = result.descs[0].mAWaveDesc;
    EXPECT_EQ(aWave.mWaveParas[0], std::vector<std::vector<float>>(kWavesAtTheBudget, {1.0f}));
    EXPECT_EQ(aWave.mWaveLengths[0], std::vector<float>(kWavesAtTheBudget, 1.0f));
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{Info("ParsePerVibrator : mType = a"),
                                    Info("ParsePerVibrator : mPlatform = p")}));
}

// A value of exactly 10,000,000 bytes once expanded is read; one byte more is absent.
TEST(HostileFiles, ValuesUpToTheBoundReadAsBefore) {
    // 100 copies of 100,000 bytes: "1," then blanks. The list has 100 commas.
    const std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY k \"1," +
                            std::string(kEntityBytes - 2, ' ') + "\">]>\n";
    const std::string atBound = Repeat("&k;", 100);
    // The same bytes, the last 100,000 of them plain text rather than a reference.
    const std::string textAtBound = Repeat("&k;", 99) + "1," + std::string(99998, ' ');
    const ParseResult result = ParseXml(PaddedFor(
            5 * 100 * kEntityBytes,
            dtd + "<vibrators><v TYPE=\"a\" PLATFORM=\"" + atBound + "\" HAP_DEV=\"" + textAtBound +
                    "\"><BOUNDARY><At>" + atBound + "</At><Text>" + textAtBound + "</Text><Over>" +
                    atBound + "x</Over></BOUNDARY></v></vibrators>"));
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorDesc& desc = result.descs[0];
    EXPECT_EQ(desc.mPlatform.size(), 10000000u);
    EXPECT_EQ(desc.mHapDev.size(), 10000000u);
    std::vector<float> expected(100, 1.0f);
    expected.push_back(0.0f);
    ASSERT_EQ(desc.mBoundaryParas.count("At"), 1u);
    EXPECT_EQ(desc.mBoundaryParas.at("At"), expected);
    ASSERT_EQ(desc.mBoundaryParas.count("Text"), 1u);
    EXPECT_EQ(desc.mBoundaryParas.at("Text"), expected);
    EXPECT_EQ(desc.mBoundaryParas.count("Over"), 0u);
}

}  // namespace
}  // namespace kel_test
