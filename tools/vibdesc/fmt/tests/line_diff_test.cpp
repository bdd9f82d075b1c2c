// The unified diff of fmt --check: the hunks that fmt --check printed before (with the diff
// template library) wherever that search ends within its bound, and beyond it a diff that still
// turns the file into its layout.
#include <gtest/gtest.h>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmt/format_file.h"
#include "fmt/line_diff.h"
#include "fmt/memory_text.h"

namespace vibdesc {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::string DtlHunks(const std::string& before, const std::string& after) {
    dtl::Diff<std::string> diff(SplitLines(before), SplitLines(after));
    diff.compose();
    diff.composeUnifiedHunks();
    std::ostringstream out;
    diff.printUnifiedFormat(out);
    return out.str();
}

// Applies the hunks to `before`, checking each hunk's counts and context on the way; empty, with
// a failure recorded, where they do not apply.
std::string Patch(const std::string& before, const std::string& hunks) {
    const std::vector<std::string> old = SplitLines(before);
    std::vector<std::string> out;
    std::size_t next = 0;  // the first line of `old` not yet taken
    std::istringstream in(hunks);
    std::string line;
    std::getline(in, line);
    while (in) {
        long a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line.c_str(), "@@ -%ld,%ld +%ld,%ld @@", &a, &b, &c, &d) != 4) {
            ADD_FAILURE() << "no hunk header: " << line;
            return "";
        }
        // A hunk without old lines stands only in an empty file.
        const std::size_t start = b == 0 ? std::min(static_cast<std::size_t>(a), old.size())
                                         : static_cast<std::size_t>(a - 1);
        if (start < next || start > old.size()) {
            ADD_FAILURE() << "hunk out of order: " << line;
            return "";
        }
        out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(next),
                   old.begin() + static_cast<std::ptrdiff_t>(start));
        next = start;
        long seenOld = 0, seenNew = 0;
        while (std::getline(in, line) && line.compare(0, 3, "@@ ") != 0) {
            const std::string text = line.substr(1);
            if (line[0] != '+') {
                if (next >= old.size() || old[next] != text) {
                    ADD_FAILURE() << "hunk does not apply at line " << next + 1;
                    return "";
                }
                ++next;
                ++seenOld;
            }
            if (line[0] != '-') {
                out.push_back(text);
                ++seenNew;
            }
        }
        EXPECT_EQ(seenOld, b);
        EXPECT_EQ(seenNew, d);
    }
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(next), old.end());
    std::string text;
    for (const std::string& l : out) text += l + "\n";
    return text;
}

std::string LayoutOf(const std::string& text) {
    ParsedFile parsed;
    std::string ioError;
    if (!ParseDescriptionText(text, "test.xml", parsed, ioError)) return "";
    const Formatted formatted = FormatFile(parsed);
    return formatted.outcome == FmtOutcome::kFormatted ? formatted.layout.text : "";
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LineDiff, HunksOfEachFileOfTheTreeAndItsLayoutAreAsBefore) {
    namespace fs = std::filesystem;
    std::size_t compared = 0;
    for (const char* folder : {"examples", "tests/data", "tools/vibdesc", "fuzz/seeds"}) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(VIBDESC_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file()) continue;
            if (std::string(folder) == "tools/vibdesc" &&
                entry.path().string().find("/tests/data/") == std::string::npos) {
                continue;
            }
            const std::string text = ReadAll(entry.path());
            const std::string layout = LayoutOf(text);
            if (layout.empty() || layout == text) continue;
            EXPECT_EQ(UnifiedHunks(text, layout), DtlHunks(text, layout)) << entry.path();
            ++compared;
        }
    }
    EXPECT_GE(compared, 20u);
}

TEST(LineDiff, HunksOfRandomEditsAreAsBefore) {
    // Few distinct lines, so that many edit scripts are equally short and the ties decide.
    uint64_t state = 12345;
    const auto next = [&state](int n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    };
    for (int round = 0; round < 2000; ++round) {
        const int alphabet = 2 + next(6);
        std::vector<std::string> lines;
        const int length = next(round < 1000 ? 12 : 120);
        for (int i = 0; i < length; ++i) lines.push_back("line " + std::to_string(next(alphabet)));
        std::string before;
        std::string after;
        for (const std::string& line : lines) {
            const int edit = next(8);
            if (edit != 0) before += line + "\n";
            if (edit != 1) after += (edit == 2 ? "new " + line : line) + "\n";
            if (edit == 3) after += "line " + std::to_string(next(alphabet)) + "\n";
        }
        if (next(4) == 0 && !after.empty()) after.pop_back();  // no line end at the end
        ASSERT_EQ(UnifiedHunks(before, after), DtlHunks(before, after))
                << "round " << round << "\n--- before\n"
                << before << "--- after\n"
                << after;
    }
}

TEST(LineDiff, LongTextsBeyondTheFullSearchPatchIntoTheirLayout) {
    // Every number line of a long file re-flowed, the lines around them kept or re-indented:
    // far beyond the full search's bound.
    std::string before;
    std::string after;
    for (int v = 0; v < 400; ++v) {
        before += "  <vibrator TYPE=\"V" + std::to_string(v) + "\">\n    <AWAVE>\n";
        after += "    <vibrator TYPE=\"V" + std::to_string(v) + "\">\n    <AWAVE>\n";
        for (int w = 0; w < 20; ++w) {
            before += "      <w>" + std::to_string(v * 7 + w) + ",\n  " + std::to_string(w) +
                      "</w>\n";
            after += "            <w>" + std::to_string(v * 7 + w) + ", " + std::to_string(w) +
                     "</w>\n";
            if (w % 5 == 0) {
                before += "    </AWAVE>\n";
                after += "    </AWAVE>\n";
            }
        }
        before += "  </vibrator>\n";
        after += "    </vibrator>\n";
    }
    const std::string hunks = UnifiedHunks(before, after);
    EXPECT_EQ(Patch(before, hunks), after);
    // The lines that both keep are matched: a kept line is never deleted and added again.
    std::size_t removedKept = 0;
    for (const std::string& line : SplitLines(hunks)) {
        if (line == "-    </AWAVE>" || line == "-    <AWAVE>") ++removedKept;
    }
    EXPECT_EQ(removedKept, 0u);
}

TEST(LineDiff, SameLinesGiveNoHunks) {
    EXPECT_EQ(UnifiedHunks("", ""), "");
    EXPECT_EQ(UnifiedHunks("a\nb", "a\nb\n"), "");
    EXPECT_EQ(Patch("a\nb\n", UnifiedHunks("a\nb\n", "")), "");
    EXPECT_EQ(Patch("", UnifiedHunks("", "x\n")), "x\n");
}

}  // namespace
}  // namespace vibdesc
