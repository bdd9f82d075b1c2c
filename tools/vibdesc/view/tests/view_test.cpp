// vibdesc view: the page's data, read back, against the records it was made of, bit for bit; and
// the command run as a user runs it, for what it may write where. The page itself is tested in a
// real browser (browser_test.py).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "run_tool.h"
#include "view/page.h"
#include "view/page_data.h"

namespace vibdesc_test {
namespace {

using nlohmann::json;

std::vector<uint8_t> FromBase64(const std::string& text) {
    static const std::string kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const size_t at = kAlphabet.find(c);
        EXPECT_NE(at, std::string::npos) << "not base64: " << c;
        bits = bits << 6 | static_cast<uint32_t>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}

// The float32 values of the page's base64, little-endian, as their bit patterns.
std::vector<uint32_t> Bits(const std::string& base64) {
    const std::vector<uint8_t> bytes = FromBase64(base64);
    EXPECT_EQ(bytes.size() % 4, 0u);
    std::vector<uint32_t> words;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        words.push_back(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
                        uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24);
    }
    return words;
}

std::vector<uint32_t> Bits(const std::vector<float>& values) {
    std::vector<uint32_t> words(values.size());
    if (!values.empty()) std::memcpy(words.data(), values.data(), values.size() * 4);
    return words;
}

TEST(ViewPageData, Base64IsRfc4648WithPadding) {
    EXPECT_EQ(vibdesc::Base64(""), "");
    EXPECT_EQ(vibdesc::Base64("f"), "Zg==");
    EXPECT_EQ(vibdesc::Base64("fo"), "Zm8=");
    EXPECT_EQ(vibdesc::Base64("foo"), "Zm9v");
    EXPECT_EQ(vibdesc::Base64("foob"), "Zm9vYg==");
    EXPECT_EQ(vibdesc::Base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

// Every float the library can give reaches the page as it is: infinities, NaN, -0, the least
// subnormal, the largest float, and numbers whose shortest text is long.
TEST(ViewPageData, SamplesAndListsKeepEveryBit) {
    KelVibratorDesc desc;
    desc.mType = "</script><b>T";
    desc.mSampleRate = 24000;
    const std::vector<float> wave = {0.0f,
                                     -0.0f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     0.1f,
                                     16777216.0f,
                                     -0.8734f};
    desc.mAWaveDesc.mWaveParas[1] = {wave, {}};
    desc.mAWaveDesc.mWaveLengths[1] = {10.0f, 0.5f, 7.0f};  // a third wave: a LENGTH alone
    desc.mBoundaryParas["AMP_LIMIT"] = {1.0f, 0.95f};
    desc.mLraParas["F0"] = 170.5f;
    desc.mAWaveDesc.mAWaveFreq = {150.0f};
    const std::vector<KelVibratorDesc> descs = {desc};
    vibdesc::PageReading reading;
    reading.name = "a<b>.xml";
    reading.descs = &descs;
    const std::string text = vibdesc::PageDataJson({reading}, std::nullopt, std::nullopt);
    // Nothing in it can end the <script> element that holds it.
    EXPECT_EQ(text.find('<'), std::string::npos);
    const json data = json::parse(text);
    EXPECT_EQ(data["files"][0]["name"], "a<b>.xml");
    const json& v = data["vibrators"][0];
    EXPECT_EQ(v["label"], "</script><b>T");
    const json& r = v["reading"];
    EXPECT_EQ(r["header"][4], json::parse(R"(["sampleRate", 24000])"));
    const json& slot = r["slots"][1];
    ASSERT_EQ(slot["waves"].size(), 3u);
    EXPECT_EQ(Bits(slot["waves"][0]["d"].get<std::string>()), Bits(wave));
    EXPECT_EQ(slot["waves"][0]["n"], wave.size());
    EXPECT_EQ(slot["waves"][0]["bad"], 3);
    EXPECT_EQ(slot["waves"][0]["hi"].get<float>(), std::numeric_limits<float>::max());
    EXPECT_EQ(slot["waves"][0]["lo"].get<float>(), -0.8734f);
    EXPECT_EQ(slot["waves"][1]["n"], 0);
    EXPECT_EQ(slot["waves"][2]["n"], 0);
    EXPECT_EQ(Bits(slot["lengths"][1].get<std::string>()), Bits(desc.mAWaveDesc.mWaveLengths[1]));
    EXPECT_EQ(r["boundary"][0][0], "AMP_LIMIT");
    EXPECT_EQ(Bits(r["boundary"][0][2].get<std::string>()), Bits(desc.mBoundaryParas["AMP_LIMIT"]));
    EXPECT_EQ(r["lra"][0], json::parse(R"(["F0", "170.5"])"));
    EXPECT_EQ(r["slots"][0]["waves"].size(), 0u);
}

// Two readings: diff's changes, each with the line diff prints, and a changed wave's differing
// samples as runs, or a wave of another length as diff's alignment.
TEST(ViewPageData, ComparisonCarriesDiffsChangesAndWhereWavesDiffer) {
    KelVibratorDesc a;
    a.mType = "A";
    a.mAWaveDesc.mWaveParas[0] = {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}};
    KelVibratorDesc b = a;
    b.mType = "B";
    std::vector<KelVibratorDesc> oldDescs = {a, b};
    KelVibratorDesc a2 = a;
    a2.mAWaveDesc.mWaveParas[0][0] = {0, 9, 9, 3, 4, 8};
    a2.mAWaveDesc.mWaveParas[0][1] = {0, 1, 3};
    std::vector<KelVibratorDesc> newDescs = {b, a2};
    vibdesc::PageReading oldReading{"old.xml", &oldDescs, "", false};
    vibdesc::PageReading newReading{"new.xml", &newDescs, "", false};
    const json data = json::parse(vibdesc::PageDataJson(
            {oldReading, newReading}, vibdesc::PageComparison{0, vibdesc::Order::kCompared}, 3));
    EXPECT_EQ(data["generation"], 3);
    std::vector<std::string> texts;
    for (const json& change : data["changes"]) texts.push_back(change["text"]);
    // Of A, B read as B, A, the one later in the old file moved.
    const std::vector<std::string> expected = {
            "A: Fs48 wave 1: 6 samples, 3 differ, max |\xCE\x94| 8 at index 1 (1 \xE2\x86\x92 9)",
            "A: Fs48 wave 2: 4 \xE2\x86\x92 3 samples: sample 3 removed (2)",
            "B: vibrator moved from 2 to 1"};
    EXPECT_EQ(texts, expected);
    const json& pair = data["vibrators"][0];
    EXPECT_EQ(pair["label"], "A");
    EXPECT_EQ(pair["oldNumber"], 1);
    EXPECT_EQ(pair["newNumber"], 2);
    EXPECT_EQ(data["vibrators"][1]["moved"], true);
    // Samples 1, 2 and 5 differ: runs (1, 2) and (5, 1).
    EXPECT_EQ(Bits(pair["waves"]["0/0"]["runs"].get<std::string>()),
              (std::vector<uint32_t>{1, 2, 5, 1}));
    // The removed sample: kind 0 (removed), old index 2, where it was in the new list.
    EXPECT_EQ(pair["waves"]["0/1"]["aligned"], true);
    EXPECT_EQ(Bits(pair["waves"]["0/1"]["edits"].get<std::string>()),
              (std::vector<uint32_t>{0, 2, 2}));
    EXPECT_EQ(data["vibrators"][1]["waves"].size(), 0u);
}

constexpr char kExample[] = "examples/vibrators.xml";

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string Folder() {
    char pattern[] = "/tmp/vibdesc-view-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    return made != nullptr ? made : "/tmp";
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The page goes beside its file, replaces only vibdesc's own files, and never an input.
TEST(ViewCommand, WritesBesideTheFileAndReplacesOnlyItsOwnPages) {
    const std::string folder = Folder();
    const std::string file = folder + "/device.xml";
    Write(file, ReadFile(std::string(VIBDESC_SOURCE_DIR) + "/" + kExample));
    const ToolRun first = RunVibdesc({"view", file});
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string page = ReadFile(folder + "/device.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<!-- written by vibdesc view -->\n", 0), 0u);
    EXPECT_NE(page.find("id=\"vibdesc-data\""), std::string::npos);
    // Nothing in it is fetched from anywhere.
    EXPECT_EQ(page.find("http://"), std::string::npos);
    EXPECT_EQ(page.find("https://"), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    // Its own page is replaced; so is one of plot's.
    EXPECT_EQ(RunVibdesc({"view", file}).status, 0);
    Write(folder + "/plot.html", "<svg>\n<!-- written by vibdesc plot -->\n");
    EXPECT_EQ(RunVibdesc({"view", file, "-o", folder + "/plot.html"}).status, 0);

    Write(folder + "/notes.html", "my notes\n");
    const ToolRun refused = RunVibdesc({"view", file, "-o", folder + "/notes.html"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("notes.html exists and is not a page that vibdesc wrote"),
              std::string::npos)
            << refused.err;
    EXPECT_EQ(ReadFile(folder + "/notes.html"), "my notes\n");
    EXPECT_EQ(RunVibdesc({"view", file, "-o", folder + "/notes.html", "--overwrite"}).status, 0);

    const ToolRun onInput = RunVibdesc({"view", file, "-o", file, "--overwrite"});
    EXPECT_EQ(onInput.status, 1);
    EXPECT_NE(onInput.err.find("is a file that this command reads; a page is never written"),
              std::string::npos)
            << onInput.err;
    // Two files: the compare page beside NEW.
    EXPECT_EQ(RunVibdesc({"view", std::string(VIBDESC_SOURCE_DIR) + "/" + kExample, file}).status,
              0);
    EXPECT_TRUE(Exists(folder + "/device.compare.html"));
    EXPECT_EQ(RunProgram({"/bin/rm", "-rf", folder}).status, 0);
}

TEST(ViewCommand, StandardInputAndStandardOutput) {
    const ToolRun run =
            RunVibdesc({"view", "-"}, "", std::string(VIBDESC_SOURCE_DIR) + "/" + kExample);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(run.out.find("\"name\":\"\\u003cstdin>\""), std::string::npos);
    const ToolRun full = RunVibdesc({"view", kExample, "-o", "/dev/full"});
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("vibdesc view: cannot write /dev/full"), std::string::npos) << full.err;
}

struct UsageCase {
    std::vector<std::string> args;
    const char* says;
};

TEST(ViewCommand, WrongUsage) {
    const UsageCase cases[] = {
            {{"view"}, "FILE is required"},
            {{"view", kExample, kExample, kExample}, "FILE"},
            {{"view", kExample, "--tolerance", "0.1"}, "compare two readings"},
            {{"view", kExample, "--ignore-order"}, "compare two readings"},
            {{"view", kExample, "--serve", "-o", "x.html"}, "--serve writes no file"},
            {{"view", "-", "--serve"}, "standard input cannot be read twice"},
            {{"view", "-", "-"}, ""},
    };
    for (const UsageCase& c : cases) {
        const ToolRun run = RunVibdesc(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// A file that is not well-formed gives no page; one whose reading stopped gives its page and 1.
TEST(ViewCommand, FilesThatAreNotReadToTheirEnd) {
    const TempFile broken("<vibrators><v TYPE=\"A\">");
    const ToolRun refused = RunVibdesc({"view", broken.path(), "-o", "-"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_NE(refused.err.find("not a well-formed XML document"), std::string::npos);
    const TempFile stopped("<vibrators><v TYPE=\"A\"/><v/><v TYPE=\"B\"/></vibrators>");
    const ToolRun run = RunVibdesc({"view", stopped.path(), "-o", "-"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"stopped\":true"), std::string::npos);
    EXPECT_NE(run.out.find("\"label\":\"A\""), std::string::npos);
    EXPECT_EQ(run.out.find("\"label\":\"B\""), std::string::npos);
    EXPECT_EQ(RunVibdesc({"view", "/nonexistent.xml"}).status, 2);
}

}  // namespace
}  // namespace vibdesc_test
