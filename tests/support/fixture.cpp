/*
 * Turns XML text or a file path into a ParseResult holding the status, the records and the log
 * lines of that one parse. ParseOne builds on ParseXml, which builds on ParseFile.
 */
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kel_test {

double Slowdown() {
    const char* factor = std::getenv("KEL_TEST_SLOWDOWN");
    return factor != nullptr ? std::atof(factor) : 1.0;
}

ParseResult ParseFile(const std::string& path) {
    // Discards lines left by earlier calls, so that result.lines holds only this parse.
    TakeLogLines();
    ParseResult result;
    result.status = ParseSingleVibratorDesc(result.descs, path.c_str());
    result.lines = TakeLogLines();
    return result;
}

ParseResult ParseXml(std::string_view xml) {
    // The named object keeps the temporary file alive until ParseFile returns.
    const TempFile file(xml);
    return ParseFile(file.path());
}

KelVibratorDesc ParseOne(std::string_view xml) {
    ParseResult result = ParseXml(xml);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.descs.size(), 1u) << xml;
    // EXPECT does not stop the test, and front() on an empty vector is undefined.
    if (result.descs.size() != 1) return KelVibratorDesc();
    return std::move(result.descs.front());
}

std::string Root(std::string_view vibrators) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vibrators>\n" + std::string(vibrators) +
           "\n</vibrators>\n";
}

std::string DataPath(std::string_view name) {
    return std::string(KEL_TEST_DATA_DIR) + "/" + std::string(name);
}

std::vector<LogLine> WithoutProgress(std::vector<LogLine> lines) {
    if (!lines.empty() && lines.front().format == "%s parse:%s") lines.erase(lines.begin());
    return lines;
}

}  // namespace kel_test
