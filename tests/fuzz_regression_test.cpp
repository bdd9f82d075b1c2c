// Every input that ever made a fuzz target fail stays here, under tests/data/fuzz/<target>/, and
// is checked as the target checks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "checks.h"
#include "support/fixture.h"

namespace kel_test {
namespace {

// Through std::filesystem: readdir of a 32-bit build without large-file offsets stops at the
// first entry whose offset does not fit, and replayed nothing on armhf and i386.
std::vector<std::string> InputsOf(const std::string& target) {
    std::vector<std::string> paths;
    const std::string dir = DataPath("fuzz/" + target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().filename().string()[0] != '.') paths.push_back(entry.path().string());
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        ADD_FAILURE() << dir << ": " << error.message();
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A check returns an empty string when the input passes and a description of the failure
// otherwise, so comparing with "" prints the reason beside the path.
void ReplayAll(const std::string& target, std::string (*check)(const uint8_t* data, size_t size)) {
    for (const std::string& path : InputsOf(target)) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string input((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(check(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "") << path;
    }
    // Drops the lines that the checks logged, so they do not show up in a later test.
    TakeLogLines();
}

TEST(FuzzRegressions, DescriptionFiles) {
    ReplayAll("description_file", kel_fuzz::CheckDescriptionFile);
}

TEST(FuzzRegressions, NumberTexts) {
    ReplayAll("number_text", kel_fuzz::CheckNumberText);
}

TEST(FuzzRegressions, NodeTexts) {
    ReplayAll("node_text", kel_fuzz::CheckNodeText);
}

}  // namespace
}  // namespace kel_test
